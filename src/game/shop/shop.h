// The ball shop, the selected ball in play, and the coin labels with their coin packs.
//
// One position means one ball everywhere: `shop_sistem.topmodels`, `shop_sistem.toplar` and
// `top_secimi.toplar` hold the catalogue's balls in the catalogue's order (the scenes take them from
// one prefab, and `--check-scenes` refuses a scene whose lists differ). "top_secimi" only ever holds
// the position of an unlocked ball.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/online/game_service_ids.h"
#include "platform/registry.h"

// One catalogue entry. `name` is also the key of the ball's bought mark, so names are distinct.
struct top_blueprint {
    std::string name;
    std::int32_t index = 0;
    std::int32_t price = 0;  // 0: free and always unlocked
    bool isunclocked = false;  // worked out when the shop starts; a scene value is replaced

    static pb::RecordBuilder<top_blueprint> describe();
};

class shop_sistem : public pb::Behaviour {
public:
    std::int32_t top_index = 0;
    std::vector<pb::GameObject*> topmodels;
    std::vector<top_blueprint> toplar;
    pb::Button* buybutton = nullptr;  // its label is the first text among its children
    // Shown while the ball on show is unlocked, which is then also the selected one.
    pb::GameObject* secili_isaret = nullptr;
    // The scene's coin label: a purchase shows the new balance there at once.
    pb::Text* skor_text = nullptr;
    pb::Text* top_adi = nullptr;  // the name of the ball on show

    void on_start() override;
    void on_update() override { UpdateUI(); }
    void SonrakiTop();
    void oncekiTop();
    void UnlockTop();
    void UnlockAchievement();

    static void register_type(pb::Registry& registry);

private:
    void UpdateUI();
    void show(std::int32_t index, bool on);
    void after_paging();
    [[nodiscard]] bool valid(std::int32_t index) const;

    std::string leaderboardID = GameServiceIds::leaderboard_score_table;
    std::string achievementID7 = GameServiceIds::achievement_ball_master;
    // The label text last written, so that an unchanged price costs no string work per frame.
    std::int32_t label_price_ = -1;
    bool label_written_ = false;
};

// Shows the selected ball's model wherever the player's ball appears.
class top_secimi : public pb::Behaviour {
public:
    std::int32_t top_index = 0;
    std::vector<pb::GameObject*> toplar;

    void on_start() override;

    static void register_type(pb::Registry& registry);
};

// A coin label that also makes sure the balance key exists.
class paratopscript : public pb::Behaviour {
public:
    pb::Text* skor_text = nullptr;

    void on_start() override;

    static void register_type(pb::Registry& registry);

private:
    std::int32_t para_miktar = 0;
};

// A coin label with the three coin-pack buttons.
class parasatinalma : public pb::Behaviour {
public:
    pb::Text* skor_text = nullptr;

    void on_start() override;
    void yüz_dolar();
    void ikiyüzelli_dolar();
    void besyüz_dolar();

    static void register_type(pb::Registry& registry);

private:
    void add(std::int32_t coins);
    void show_balance();

    std::int32_t para_miktar = 0;
};
