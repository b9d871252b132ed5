// The balls of a level: the shot ball kicked at the goal, the crossing ball pushed across the course,
// and the launcher balls that go back to their start point when they land on "Zemin" ground.
#pragma once

#include <cstddef>

#include "platform/registry.h"

// On the shot ball; the level's shot button calls goal().
class gol_vurusu : public pb::Behaviour {
public:
    void goal();

    void on_start() override;
    void on_update() override;

    static void register_type(pb::Registry& registry);

private:
    void kick(float force);

    pb::Rigidbody* rb = nullptr;
    pb::AudioSource* top_ses = nullptr;
};

// Pushed along world +x every frame; an "engel" volume puts it back at a fixed world point.
class top : public pb::Behaviour {
public:
    float atıs_hiz = 0;

    void on_start() override;
    void on_update() override;
    void on_trigger_enter(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);

private:
    void push();

    pb::Rigidbody* top1 = nullptr;
};

namespace pb_game {

struct launcher_row {
    const char* type_name;
    pb::Vec3 reset_point;  // local, relative to the ball's parent
};

// One row per launcher class. The x values 4.09218 and 4.093418 really differ between rows.
inline constexpr launcher_row launcher_rows[] = {
    {"top_fırlatma", {4.09218f, -7.535168f, 23.24f}},
    {"top_firlatma_2", {4.09218f, -7.535168f, 33.0f}},
    {"topatis_4", {4.093418f, -7.535168f, 34.35467f}},
    {"top_firlatma3", {4.093418f, -7.535168f, 46.29466f}},
    {"top_firlatma_4", {4.99f, -7.23f, 52.66f}},
    {"top_firlatma_5", {4.99f, -8.35f, 72.6f}},
    {"top_firlatma6", {4.99f, -8.35f, 104.73f}},
    {"top_firlatma_lvl3", {0.789f, 0.712f, -0.076f}},
};

// A launcher ball: between resets only physics moves it; landing on "Zemin" moves it back to its
// row's point and leaves its velocity and rotation alone.
template <std::size_t Row>
class launcher_ball : public pb::Behaviour {
public:
    static constexpr const launcher_row& row = launcher_rows[Row];

    void on_collision_begin(pb::GameObject& other) override {
        if (other.tag() == "Zemin") object().transform().set_local_position(row.reset_point);
    }

    static void register_type(pb::Registry& registry) { registry.add<launcher_ball>(row.type_name); }
};

}  // namespace pb_game

using top_fırlatma = pb_game::launcher_ball<0>;
using top_firlatma_2 = pb_game::launcher_ball<1>;
using topatis_4 = pb_game::launcher_ball<2>;
using top_firlatma3 = pb_game::launcher_ball<3>;
using top_firlatma_4 = pb_game::launcher_ball<4>;
using top_firlatma_5 = pb_game::launcher_ball<5>;
using top_firlatma6 = pb_game::launcher_ball<6>;
using top_firlatma_lvl3 = pb_game::launcher_ball<7>;

namespace pb_game {
// Registers all eight launcher classes.
void register_launchers(pb::Registry& registry);
}  // namespace pb_game
