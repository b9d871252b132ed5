// Banner components and their process-wide holders. A holder keeps the banner its class created
// last (or nothing); it outlives scenes, which lets one screen destroy a banner another created.
// A destroyed banner stays referenced, and destroying it again is harmless.
#pragma once

#include <memory>

#include "platform/registry.h"
#include "platform/services.h"

// The top-left banner of the menus; none for an ad-free player.
class reklam : public pb::Behaviour {
public:
    static inline thread_local std::shared_ptr<pb::Banner> banner1;

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// The game banner, top left; none for an ad-free player.
class reklam_oyoun : public pb::Behaviour {
public:
    static inline thread_local std::shared_ptr<pb::Banner> banner_oyun;  // the game banner

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// The bottom banner of the amateur screens; none for an ad-free player. Nothing destroys it.
class reklam_amatör : public pb::Behaviour {
public:
    static inline thread_local std::shared_ptr<pb::Banner> banner_amatör;

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// Removes the game banner when its screen starts. Its own holder is never filled.
class reklam_levels : public pb::Behaviour {
public:
    static inline thread_local std::shared_ptr<pb::Banner> banner_levels;

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// Removes the menu banner when its screen starts.
class levelreklamdestroyed : public pb::Behaviour {
public:
    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// Removes the menu banner when its screen starts.
class reklam_engel : public pb::Behaviour {
public:
    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// The remove-adverts control: visible exactly while the player is not ad-free, as of its start.
class rekla_kaldirma : public pb::Behaviour {
public:
    pb::GameObject* remove_ads = nullptr;

    void on_start() override;
    void removeads();

    static void register_type(pb::Registry& registry);
};

// An interstitial shown 1.4 s after each touch by the player, ad-free or not.
class reklam_gecis : public pb::Behaviour {
public:
    void on_start() override;
    void on_collision_begin(pb::GameObject& other) override;

    static void register_type(pb::Registry& registry);

private:
    void reklam();

    std::shared_ptr<pb::Interstitial> gecis;
};

// Placed in scenes but does nothing.
class reklam_gecis2 : public pb::Behaviour {
public:
    static void register_type(pb::Registry& registry);
};

namespace pb_game {
// Destroys the game banner if one was created; otherwise does nothing.
void destroy_game_banner();
// Empties every holder, and drops the banners they replaced (tests only).
void reset_banner_holders();
}  // namespace pb_game
