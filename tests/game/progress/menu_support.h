// A world on the shipped scenes for the menu tests: the game's registry, recording adverts, a
// chosen reachability, and presses of buttons by name as a player's pointer makes them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "fixtures/level_test_doubles.h"
#include "game/ads/banners.h"
#include "game/game.h"
#include "game/progress/menus.h"
#include "support/test_support.h"

namespace pb_menu_test {

constexpr float dt = 0.02f;

struct MenuWorld {
    pb_test::TestWorld w;
    pb_level_test::RecordingAds ads;

    explicit MenuWorld(bool ad_free = false) {
        pb_game::reset_statics_for_tests();
        w.engine->set_services({&ads, nullptr, nullptr, nullptr});
        w.engine->set_reachability(pb::Reachability::local_area_network);
        if (ad_free) w.prefs.set_int("ads", 0);
    }
    ~MenuWorld() { pb_game::reset_statics_for_tests(); }

    // Opens a scene as a load request does, and runs its first frame.
    void open(int index) {
        std::string error;
        ASSERT_TRUE(w.engine->load_now(index, &error)) << error;
        w.frames(1, dt);
    }
    [[nodiscard]] int scene() const { return w.engine->scene_index(); }
    [[nodiscard]] float time_scale() const { return w.engine->time_scale(); }
    [[nodiscard]] bool shown(const std::string& name) { return w.obj(name).active_in_hierarchy(); }
    [[nodiscard]] bool pressable(const std::string& name) { return w.obj(name).button()->interactable; }

    // Pointer down and up on the button, between frames; false when the button ignored it.
    bool click(const std::string& name) {
        pb::GameObject& o = w.obj(name);
        const bool taken = w.engine->press(o);
        w.engine->release(o);
        return taken;
    }
    // Clicks, then runs the frame in which a requested load takes effect.
    bool click_and_frame(const std::string& name) {
        const bool taken = click(name);
        w.frames(1, dt);
        return taken;
    }

    [[nodiscard]] pb::AudioSource* music() { return pb_game::find_music(*w.engine); }
    // Play events of the music object's source since the last call.
    int music_plays() {
        int n = 0;
        for (const pb::AudioEvent& e : w.engine->audio_events())
            if (e.kind == pb::AudioEvent::Kind::play && e.clip == "music") ++n;
        w.engine->audio_events().clear();
        return n;
    }
    [[nodiscard]] int game_banner_destroys() const {
        auto* b = dynamic_cast<pb_level_test::RecordingBanner*>(reklam_oyoun::banner_oyun.get());
        return b ? b->destroys : -1;  // -1: no game banner was created
    }
};

}  // namespace pb_menu_test
