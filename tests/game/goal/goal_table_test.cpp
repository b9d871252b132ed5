// All thirty goal handlers against the completion table: reward, score, flags, follow-up scene,
// replay button, banner, advert unit, keeper, achievements and the order of the completion steps,
// signed in and not, with adverts and without.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/level_test_doubles.h"
#include "game/ads/banners.h"
#include "game/game.h"
#include "game/goal/goal_sequence.h"
#include "game/hazards/kaleci.h"
#include "game/online/game_service_ids.h"
#include "game/online/games.h"
#include "game/progress/select_screens.h"
#include "game/settings.h"
#include "platform/log.h"
#include "support/test_support.h"

namespace {

// One frame of the test's clock. The checks at 2.98 s and 3.02 s stand one such frame before and
// after the completion at 3 s, and the advert's time may be off by one frame, so a larger step
// would blur both.
constexpr float dt = 0.02f;

// The completion steps as the table names them: 1 to 8, and the extras of some handlers.
enum class S { pay, label, freeze, celebration_off, replay, flag, banner, score, flag2, load, ach1, ach2, young_star, added };

// The usual order of completion, eight steps with the banner and seven without. A row that passes
// no expects the game banner to be left standing after the completion.
std::vector<S> one_to_eight(bool banner) {
    std::vector<S> v{S::pay, S::label, S::freeze, S::celebration_off, S::replay, S::flag};
    if (banner) v.push_back(S::banner);
    v.push_back(S::score);
    return v;
}
// Takes the first list by value, so the caller's list stays as it was. It puts an achievement
// before the usual steps, as in gol_szn1_lvl6, or the young_star step after them, as in
// gol_ses_lvl2.
std::vector<S> with(std::vector<S> first, const std::vector<S>& rest) {
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

// One handler's expectations. A row does not hold its own level number: that is its position in
// the table plus one, so rows can't be reordered or dropped freely.
struct Row {
    const char* type;
    bool amateur;
    int reward;
    int score;
    // Points at the live static flag instead of holding a value, so it can be read in the middle
    // of the completion. Only the last row has a flag2.
    bool* flag;
    bool* flag2;
    int scene;            // -1: none
    const char* unit;     // null: no interstitial
    std::vector<std::string> achievements;  // UnlockAchievement, then UnlockAchievement2
    std::vector<S> order;
};

// Short names for the advert units, to keep the table narrow. The units b and c occur only among
// the rows of season 3.
const char* const a = pb_settings::interstitial_unit_a;
const char* const b = pb_settings::interstitial_unit_b;
const char* const c = pb_settings::interstitial_unit_c;
// These serve two columns, the amateur mark and the argument of one_to_eight, where a bare true or
// false would be hard to tell apart.
constexpr bool yes = true, no = false;

// Rows stand in order of play. The three rows with a follow-up scene have a load step, no replay
// step and no interstitial; a new row has to keep its scene, achievements and order consistent,
// because the expectations are derived from all of them together.
std::vector<Row> table() {
    using G = GameServiceIds;
    // The order column matters as much as the values. In gol_ses the score comes first, so it must
    // be reported while coins are still 0 and time still runs; in gol_ses_lvl4 it comes last, with
    // 15 coins paid and time stopped.
    return {
        {"gol_ses", yes, 5, 5, &amatör_lig_level::level2, nullptr, -1, nullptr, {},
         {S::score, S::freeze, S::celebration_off, S::replay, S::flag, S::pay, S::label}},
        {"gol_ses_lvl2", yes, 10, 10, &amatör_lig_level::level3, nullptr, -1, a, {}, with(one_to_eight(yes), {S::young_star})},
        {"gol_ses_lvl3", yes, 10, 15, &amatör_lig_level::level4, nullptr, -1, a, {},
         {S::freeze, S::celebration_off, S::replay, S::flag, S::pay, S::label, S::score}},
        {"gol_ses_lvl4", yes, 15, 20, &amatör_lig_level::level5, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_ses_lvl5", yes, 20, 25, &amatör_lig_level::level6, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_ses_lvl6", yes, 25, 30, &LEVELS::lig1, nullptr, 9, nullptr, {G::achievement_amateur_player},
         {S::ach1, S::pay, S::label, S::freeze, S::celebration_off, S::flag, S::load, S::score, S::added}},
        {"gol_ses_lig1_lvl1", no, 15, 35, &Lig_1::level2, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_lig1_lvl2", no, 15, 40, &Lig_1::level3, nullptr, -1, a, {}, one_to_eight(no)},
        {"gol_lig1_lvl3", no, 20, 45, &Lig_1::level4, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_lig1_lvl4", no, 25, 50, &Lig_1::level5, nullptr, -1, a, {}, one_to_eight(no)},
        {"gol_lig1_lvl5", no, 25, 55, &Lig_1::level6, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_lig1_lvl6", no, 35, 60, &LEVELS::pro_lig, nullptr, 17, nullptr, {G::achievement_young_star},
         {S::ach1, S::pay, S::label, S::freeze, S::celebration_off, S::flag, S::load, S::score}},
        {"gol_szn1_lvl1", no, 15, 65, &sezon1::level2, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn1_lvl2", no, 20, 70, &sezon1::level3, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn1_lvl3", no, 25, 75, &sezon1::level4, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn1_lvl4", no, 25, 80, &sezon1::level5, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn1_lvl5", no, 30, 85, &sezon1::level6, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn1_lvl6", no, 40, 90, &pro_lig::sezon_2, nullptr, -1, a, {G::achievement_professional_player},
         with({S::ach1}, one_to_eight(yes))},
        {"gol_szn2_lvl1", no, 20, 95, &sezon2::level2, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn2_lvl2", no, 20, 100, &sezon2::level3, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn2_lvl3", no, 25, 105, &sezon2::level4, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn2_lvl4", no, 25, 110, &sezon2::level5, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn2_lvl5", no, 30, 115, &sezon2::level6, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn2_lvl6", no, 40, 120, &pro_lig::sezon_3, nullptr, -1, a, {G::achievement_master_foot},
         with({S::ach1}, one_to_eight(yes))},
        {"gol_szn3_lvl1", no, 25, 130, &sezon3::level2, nullptr, -1, a, {}, one_to_eight(yes)},
        {"gol_szn3_lvl2", no, 35, 140, &sezon3::level3, nullptr, -1, c, {}, one_to_eight(yes)},
        {"gol_szn3_lvl3", no, 40, 150, &sezon3::level4, nullptr, -1, b, {}, one_to_eight(yes)},
        {"gol_szn3_lvl4", no, 40, 160, &sezon3::level5, nullptr, -1, c, {}, one_to_eight(yes)},
        {"gol_szn3_lvl5", no, 45, 170, &sezon3::level6, nullptr, -1, b, {}, one_to_eight(yes)},
        {"gol_szn3_lvl6", no, 60, 180, &pro_lig::champions, &sezon3::level6, 47, nullptr,
         {G::achievement_star_of_ball, G::achievement_big_star},
         {S::ach1, S::ach2, S::pay, S::label, S::freeze, S::flag, S::celebration_off, S::load, S::flag2, S::banner,
          S::score}},
    };
}

bool contains(const std::vector<S>& v, S s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// What a step of the completion has changed, as seen at each outside call it makes.
struct State {
    // The defaults are the world just before the completion: nothing paid, time running, the
    // celebration still on since the goal. expected_calls starts from them, so they must agree
    // with what the goal scene shows at that moment.
    int coins = 0;
    std::string label = "0";
    float scale = 1;
    bool celebrating = true;
    bool replay = false;
    bool flag = false;
    bool flag2 = false;
    int banner_destroys = 0;
    // Compares all members exactly, the float too, which works because the expected time scale is
    // only ever 0 or 1.
    bool operator==(const State&) const = default;
};

// Writes the calls one to a line for failure messages, where the state at each call shows which
// step came too early or too late.
std::string show(const std::vector<std::pair<std::string, State>>& events) {
    std::ostringstream s;
    for (const auto& [what, st] : events)
        s << "\n  " << what << ": coins=" << st.coins << " label=" << st.label << " scale=" << st.scale
          << " celebrating=" << st.celebrating << " replay=" << st.replay << " flag=" << st.flag
          << " flag2=" << st.flag2 << " banner_destroys=" << st.banner_destroys;
    return s.str();
}

// The outside calls the completion must make, in order, and the state each must see.
std::vector<std::pair<std::string, State>> expected_calls(const Row& row, bool signed_in, bool has_banner) {
    // Walks the row's order with a running state. Steps that only change the level alter st; steps
    // that call outside record a copy of it. For gol_ses_lvl2, signed in and with a banner, this
    // gives the banner's destruction, the score, its log line and the young_star progress, all
    // with 10 coins, label "10" and scale 0.
    std::vector<std::pair<std::string, State>> calls;
    State st;
    for (S step : row.order) {
        switch (step) {
            case S::pay: st.coins = row.reward; break;
            // Taken from the running coins and not from the reward, so a row that put the label
            // before the pay would expect "0".
            case S::label: st.label = std::to_string(st.coins); break;
            case S::freeze: st.scale = 0; break;
            case S::celebration_off: st.celebrating = false; break;
            case S::replay: st.replay = true; break;
            case S::flag: st.flag = true; break;
            case S::flag2: st.flag2 = true; break;
            case S::banner:
                if (has_banner) {
                    // Counted before the call is recorded, because the hook is expected to see the
                    // banner's own count already raised.
                    ++st.banner_destroys;
                    calls.emplace_back("banner destroyed", st);
                }
                break;
            case S::score:
                // Signed out, neither the report nor its log line may appear. The log text is the
                // same for each row and does not follow the row's score.
                if (signed_in) {
                    calls.emplace_back("score", st);
                    calls.emplace_back("log skor=10", st);
                }
                break;
            // Loading makes no recorded call; the scene index is checked after the completion
            // instead.
            case S::load: break;
            case S::ach1:
            case S::ach2:
                // The first achievement step takes entry 0 and the second entry 1. With at(), a
                // row that lists a step without its id throws instead of reading past the end.
                if (signed_in) calls.emplace_back("progress " + row.achievements.at(step == S::ach1 ? 0 : 1), st);
                break;
            // Expected signed in or not, unlike the row's own achievements.
            case S::young_star: calls.emplace_back(std::string("progress ") + GameServiceIds::achievement_young_star, st); break;
            case S::added: calls.emplace_back("log scoreeklendi", st); break;
        }
    }
    return calls;
}


// Plays each row four times, signed in or out and with or without adverts, each in a fresh world:
// 120 runs for 30 rows. Hooks on the adverts, the game service and the log take a snapshot at each
// outside call, which makes the order of steps visible that the final state alone would hide.
TEST(CompletionTableTest, EveryHandlerCompletesItsLevelAsTheTableSays) {
    const std::vector<Row> rows = table();
    // The level number is taken from the index, so a lost or doubled row would shift all rows
    // after it.
    ASSERT_EQ(rows.size(), 30u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const int levelnumber = static_cast<int>(i) + 1;
        for (bool signed_in : {true, false}) {
            for (bool ad_free : {false, true}) {
                SCOPED_TRACE(std::string(row.type) + (signed_in ? ", signed in" : ", signed out") +
                             (ad_free ? ", ad-free" : ", adverts on"));
                // The level flags and the keeper's speed are statics that outlive a world. A flag
                // left true by the run before would spoil the snapshots taken ahead of the flag
                // step.
                pb_game::reset_statics_for_tests();
                pb_test::TestWorld w;
                pb_level_test::RecordingAds ads;
                pb_level_test::RecordingGames games;
                games.signed_in = signed_in;
                // A global pointer to a local object, so it has to be cleared before this round of
                // the loop ends.
                oyun_servisi::platform = &games;
                // Lets the doubles stamp each show with game time, the same clock that goal_time
                // is read from.
                ads.shared->clock = [&] { return w.engine->game_time(); };
                w.engine->set_services({&ads, nullptr, nullptr, nullptr});
                // An ad-free player never had a game banner created.
                std::shared_ptr<pb_level_test::RecordingBanner> banner;
                if (!ad_free) {
                    // Shares its record with the adverts, so the one hook set on it also hears the
                    // banner being destroyed.
                    banner = std::make_shared<pb_level_test::RecordingBanner>(ads.shared);
                    reklam_oyoun::banner_oyun = banner;
                } else {
                    w.prefs.set_int("ads", 0);
                }
                // A marker that differs from both 2, set by the other leagues at start-up, and 0,
                // set at their goal. If it survives, the amateur handler has not touched the
                // speed.
                kaleci_2::kaleci_hiz = 1.25f;

                w.load_json(pb_level_test::goal_scene(row.type, levelnumber));
                // Kept across loads, so that the follow-up scene can be checked against them.
                for (const auto& o : w.engine->objects()) w.engine->keep_across_loads(*o);
                auto obj = [&](const char* name) -> pb::GameObject& { return w.obj(name); };
                // One frame lets the handler start up, which is when it creates and loads its
                // interstitial.
                w.frames(1, dt);

                // Start-up.
                ASSERT_EQ(ads.interstitials.size(), row.unit ? 1u : 0u);
                // The unit is loaded for an ad-free player too; being ad-free only decides whether
                // it is shown later.
                if (row.unit) {
                    EXPECT_EQ(ads.interstitials[0]->unit, row.unit);
                    EXPECT_EQ(ads.interstitials[0]->load_extras, std::vector<std::size_t>{0});
                }
                EXPECT_FLOAT_EQ(kaleci_2::kaleci_hiz, row.amateur ? 1.25f : 2.0f);

                // The goal.
                std::vector<std::pair<std::string, State>> calls;
                // Reads the world itself at the moment of the call, so a half-finished completion
                // is caught as it is. The coins come from the saved preferences, not from the
                // handler's own field.
                auto snapshot = [&](const std::string& what) {
                    State st;
                    st.coins = w.prefs.get_int("Para");
                    st.label = obj("para_text").text()->text;
                    st.scale = w.engine->time_scale();
                    st.celebrating = obj("GolKutlama").animator()->enabled();
                    st.replay = obj("tekrar_oyna_bt").active_self();
                    st.flag = *row.flag;
                    st.flag2 = row.flag2 && *row.flag2;
                    st.banner_destroys = banner ? banner->destroys : 0;
                    calls.emplace_back(what, st);
                };
                // Set only after start-up, so that loading the advert is not recorded. All three
                // sources write to the same list, which keeps their order relative to each other;
                // a stray log line would therefore fail the comparison as well.
                ads.shared->hook = snapshot;
                games.shared->hook = snapshot;
                pb::set_log_sink([&](const std::string& line) { snapshot("log " + line); });

                auto* handler = obj("GoalTrigger").behaviour<pb_game::goal_handler>();
                ASSERT_NE(handler, nullptr);
                // The goal is entered by a direct call, which fixes its time exactly and leaves
                // physics out of the test.
                handler->on_trigger_enter(obj("Ball"));
                const double goal_time = w.engine->game_time();
                EXPECT_EQ(w.prefs.get_int("leveldone"), levelnumber);
                EXPECT_FALSE(obj("zaman").active_self());
                EXPECT_FALSE(obj("sut_bt").button()->interactable);
                // The keeper is stopped in two ways: an amateur one by switching off its animator,
                // with the speed left alone, the others by a speed of 0, with the animator left
                // on.
                EXPECT_FLOAT_EQ(kaleci_2::kaleci_hiz, row.amateur ? 1.25f : 0.0f);
                EXPECT_EQ(obj("Kaleci").animator()->enabled(), !row.amateur);
                EXPECT_TRUE(obj("GolKutlama").animator()->enabled());

                // Steps until t seconds after the goal. The small margin keeps rounding from
                // adding a frame, and the time scale test ends the loop once the completion has
                // stopped the game.
                auto run_until = [&](double t) {
                    while (w.engine->game_time() - goal_time < t - 1e-6 && w.engine->time_scale() > 0) w.frames(1, dt);
                };
                run_until(2.98);
                const bool shows_advert = row.unit && !ad_free;
                ASSERT_EQ(ads.shows(), shows_advert ? 1u : 0u);
                if (shows_advert) {
                    EXPECT_NEAR(ads.interstitials[0]->shown_at[0] - goal_time, 2.9, dt);
                    ASSERT_FALSE(calls.empty());
                    EXPECT_EQ(calls.front().first, std::string("show ") + row.unit);
                    // The advert is shown ahead of the completion, so it is taken off the list
                    // here; what remains must be empty now and match expected_calls later.
                    calls.erase(calls.begin());
                }
                EXPECT_TRUE(calls.empty()) << "nothing else before the completion:" << show(calls);
                // Asks for the key and not its value, so that even a payment of 0 written too
                // early is noticed.
                EXPECT_FALSE(w.prefs.has_key("Para"));
                EXPECT_EQ(w.engine->time_scale(), 1);

                run_until(3.02);
                pb::reset_log_sink();
                // From here on calls are no longer recorded. The hooks get a function that does
                // nothing, because the doubles may still call them.
                ads.shared->hook = games.shared->hook = [](const std::string&) {};

                // The completion, step by step, as seen from the calls it makes.
                const auto expected = expected_calls(row, signed_in, banner != nullptr);
                EXPECT_EQ(calls, expected) << "made:" << show(calls) << "\nexpected:" << show(expected);

                // Where it leaves the level.
                const bool replay = contains(row.order, S::replay);
                const bool destroys_banner = contains(row.order, S::banner);
                EXPECT_EQ(w.prefs.get_int("Para"), row.reward);
                EXPECT_EQ(obj("para_text").text()->text, std::to_string(row.reward));
                EXPECT_EQ(handler->para_miktar, row.reward);
                EXPECT_EQ(w.engine->time_scale(), 0);
                EXPECT_FALSE(obj("GolKutlama").animator()->enabled());
                EXPECT_EQ(obj("tekrar_oyna_bt").active_self(), replay);
                EXPECT_TRUE(*row.flag);
                if (row.flag2) {
                    EXPECT_TRUE(*row.flag2);
                }
                if (banner) {
                    EXPECT_EQ(banner->destroys, destroys_banner ? 1 : 0);
                }
                // A row without a follow-up scene expects -1, the index while the scene loaded
                // from text is still the current one.
                EXPECT_EQ(w.engine->scene_index(), row.scene);

                // The reports are built from the same order, this time for their values: 180 for a
                // row's own achievements, 40 for young_star, the row's score for the leaderboard.
                // The fifth member is filled in but not compared below.
                std::vector<pb_level_test::Report> reports_expected;
                for (S step : row.order) {
                    using K = pb_level_test::Report::Kind;
                    if ((step == S::ach1 || step == S::ach2) && signed_in)
                        reports_expected.push_back({K::progress, row.achievements.at(step == S::ach1 ? 0 : 1), 180.0, true, true});
                    if (step == S::score && signed_in)
                        reports_expected.push_back({K::score, GameServiceIds::leaderboard_score_table,
                                                    static_cast<double>(row.score), true, true});
                    if (step == S::young_star)
                        reports_expected.push_back({K::progress, GameServiceIds::achievement_young_star, 40.0, false, signed_in});
                }
                // Has to stop the test on a mismatch, since the loop indexes both lists by the
                // same number.
                ASSERT_EQ(games.reports.size(), reports_expected.size());
                for (std::size_t k = 0; k < reports_expected.size(); ++k) {
                    SCOPED_TRACE("report " + std::to_string(k));
                    EXPECT_EQ(games.reports[k].kind, reports_expected[k].kind);
                    EXPECT_EQ(games.reports[k].id, reports_expected[k].id);
                    EXPECT_DOUBLE_EQ(games.reports[k].value, reports_expected[k].value);
                    EXPECT_EQ(games.reports[k].with_callback, reports_expected[k].with_callback);
                }

                // Nothing else is left to happen.
                w.engine->set_time_scale(1);
                w.seconds(4, dt);
                EXPECT_EQ(w.prefs.get_int("Para"), row.reward);
                EXPECT_EQ(games.reports.size(), reports_expected.size());
                EXPECT_EQ(ads.shows(), shows_advert ? 1u : 0u);
                oyun_servisi::platform = nullptr;
                pb_game::reset_statics_for_tests();
            }
        }
    }
}

}  // namespace

namespace {

// Each row's handler is registered under its name with the shape its league gives it: the amateur
// `kaleci` is an animator, and only the handlers that report achievements have their fields and
// actions.
TEST(CompletionTableTest, EveryRowIsRegisteredUnderItsNameWithItsFieldsAndActions) {
    pb_test::TestWorld w;
    for (const Row& row : table()) {
        SCOPED_TRACE(row.type);
        const pb::BehaviourType* type = w.registry.find(row.type);
        ASSERT_NE(type, nullptr);
        ASSERT_NE(type->field("kaleci"), nullptr);
        EXPECT_EQ(type->field("kaleci")->kind, row.amateur ? pb::FieldKind::animator : pb::FieldKind::object);
        // Nine fields are common to all handlers and each achievement adds one, so gol_szn3_lvl6
        // with its two has 11.
        EXPECT_EQ(type->fields.size(), 9 + row.achievements.size());
        EXPECT_EQ(type->action("UnlockAchievement") != nullptr, row.achievements.size() >= 1);
        EXPECT_EQ(type->action("UnlockAchievement2") != nullptr, row.achievements.size() >= 2);
        auto made = type->create();
        ASSERT_NE(made, nullptr);
        // Creates a real handler and asks it for its rules, which catches a name registered with
        // another level's rules.
        EXPECT_EQ(static_cast<pb_game::goal_handler&>(*made).rules().type, row.type);
    }
}

}  // namespace
