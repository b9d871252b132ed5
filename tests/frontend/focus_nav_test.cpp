// Keyboard and pad focus over the UI: where the arrows and Tab take it, what it refuses to land on,
// and what Enter presses; on a small grid and on the shipped main menu.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/focus_nav.h"
#include "support/test_support.h"

namespace {

using pb_frontend::FocusNavigator;
using pb_frontend::NavMove;

constexpr float W = 1280, H = 720;

std::vector<std::string> journal;

class Recorder : public pb::Behaviour {
public:
    void down() { journal.push_back("down"); }
    void click() { journal.push_back("click"); }
};

// Top row: A B C (C greyed out); bottom row: D E; F hidden; a run control Jump below, with a key of
// its own; a panel with P over everything, hidden.
constexpr const char* grid = R"({"objects": [
    {"name": "Rec", "components": [{"type": "Recorder"}]},
    {"name": "A", "ui": {"offset": [-300, 100], "size": [200, 100]}, "image": {}, "button": {}},
    {"name": "B", "ui": {"offset": [0, 100], "size": [200, 100]}, "image": {},
     "button": {"on_press": ["Rec.Recorder.down"], "on_click": ["Rec.Recorder.click"]}},
    {"name": "C", "ui": {"offset": [300, 100], "size": [200, 100]}, "image": {}, "button": {"interactable": false}},
    {"name": "D", "ui": {"offset": [-300, -100], "size": [200, 100]}, "image": {}, "button": {}},
    {"name": "E", "ui": {"offset": [300, -100], "size": [200, 100]}, "image": {}, "button": {"keys": ["Enter"]}},
    {"name": "Jump", "ui": {"offset": [0, -250], "size": [200, 100]}, "image": {}, "button": {"keys": ["J"]}},
    {"name": "F", "active": false, "ui": {"offset": [0, -100], "size": [200, 100]}, "image": {}, "button": {}},
    {"name": "Panel", "active": false, "ui": {"stretch": true, "order": 5}, "image": {},
     "children": [{"name": "P", "ui": {"offset": [0, 0], "size": [200, 100], "order": 6}, "image": {}, "button": {}}]}
]})";

struct Grid {
    pb_test::TestWorld w;
    FocusNavigator nav;
    Grid() {
        journal.clear();
        w.registry.add<Recorder>("Recorder").action("down", &Recorder::down).action("click", &Recorder::click);
        w.load_json(grid);
        w.frames(1);
    }
    [[nodiscard]] std::vector<pb_frontend::UiItem> layout() const { return pb_frontend::layout_ui(w.engine->objects(), W, H); }
    std::string go(NavMove m) {
        nav.move(m, layout());
        return nav.focused() ? nav.focused()->name() : "-";
    }
};

TEST(FocusNav, MovesGoToTheNearestPressableButtonThatWayAndSkipTheRest) {
    struct Case {
        std::vector<NavMove> moves;
        std::string ends_on;
    };
    using enum NavMove;
    const Case cases[] = {
        {{down}, "E"},                  // the first key shows the focus, on the Enter button
        {{down, left}, "D"},            // F between them is hidden
        {{down, up}, "B"},              // C above E is greyed out: the nearest pressable above
        {{down, left, up}, "A"},
        {{down, left, up, right, right}, "E"},  // C is greyed out: on to the nearest that way, lower right
        {{down, right}, "E"},           // nothing pressable right of E: it stays
        {{down, next}, "A"},            // Tab goes round in reading order: A B D E
        {{down, previous}, "D"},
        {{down, left, left}, "D"},
        {{down, down}, "E"},            // Jump below is left to its own key
        {{down, next, next, next, next}, "E"},
    };
    for (const Case& c : cases) {
        Grid g;
        std::string at;
        for (NavMove m : c.moves) at = g.go(m);
        EXPECT_EQ(at, c.ends_on) << c.moves.size() << " moves";
    }
}

TEST(FocusNav, TheFocusLeavesAButtonThatIsHiddenGreyedOrCoveredAndOnlyThePanelTakesIt) {
    Grid g;
    g.go(NavMove::down);
    g.go(NavMove::up);
    ASSERT_EQ(g.nav.focused()->name(), "B");
    g.w.obj("B").button()->interactable = false;
    g.nav.refresh(g.layout());
    EXPECT_EQ(g.nav.focused(), nullptr);

    g.w.obj("Panel").set_active(true);
    g.w.frames(1);
    const auto items = g.layout();
    const auto list = FocusNavigator::candidates(items);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->object->name(), "P");
    for (NavMove m : {NavMove::down, NavMove::left, NavMove::next, NavMove::up}) EXPECT_EQ(g.go(m), "P");

    g.w.obj("Panel").set_active(false);
    g.nav.refresh(g.layout());
    EXPECT_EQ(g.nav.focused(), nullptr);
}

TEST(FocusNav, EnterPressesAndReleasesTheFocusedButton) {
    Grid g;
    g.go(NavMove::down);
    g.go(NavMove::up);  // B
    ASSERT_TRUE(g.nav.press(*g.w.engine, true, g.layout()));
    EXPECT_EQ(journal, std::vector<std::string>{"down"});
    EXPECT_TRUE(g.w.obj("B").button()->pressed());
    ASSERT_TRUE(g.nav.press(*g.w.engine, false, g.layout()));
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "click"}));
    EXPECT_FALSE(g.nav.press(*g.w.engine, false, g.layout())) << "nothing is held any more";
}

TEST(FocusNav, TheKeysBelongToTheMenuUnlessARunIsBeingSteered) {
    pb_test::TestWorld w;
    w.load_json(R"({"objects": [{"name": "Runner", "tag": "Player"}]})");
    w.frames(1);
    EXPECT_FALSE(FocusNavigator::menu_keys(*w.engine));
    w.engine->set_time_scale(0);
    EXPECT_TRUE(FocusNavigator::menu_keys(*w.engine));
    w.engine->set_time_scale(1);
    w.obj("Runner").set_active(false);
    EXPECT_TRUE(FocusNavigator::menu_keys(*w.engine));
}

TEST(FocusNav, TheMainMenuIsWalkedWithoutAMouseAndItsPanelTakesTheFocusWhileOpen) {
    pb_test::TestWorld w;
    w.engine->set_reachability(pb::Reachability::local_area_network);
    std::string error;
    ASSERT_TRUE(w.engine->load_now(0, &error)) << error;
    w.frames(1);
    FocusNavigator nav;
    auto layout = [&] { return pb_frontend::layout_ui(w.engine->objects(), W, H); };
    auto go = [&](NavMove m) {
        nav.move(m, layout());
        return nav.focused()->name();
    };
    EXPECT_EQ(go(NavMove::down), "oyna_bt");
    EXPECT_EQ(go(NavMove::down), "egitim_bt");
    EXPECT_EQ(go(NavMove::right), "nasil_bt");
    ASSERT_TRUE(nav.press(*w.engine, true, layout()));
    nav.press(*w.engine, false, layout());
    w.frames(1);
    ASSERT_TRUE(w.obj("tut").active_in_hierarchy());
    nav.refresh(layout());
    EXPECT_EQ(nav.focused(), nullptr) << "the panel covers the button that opened it";
    std::vector<std::string> names;
    const auto items = layout();
    for (const auto* item : FocusNavigator::candidates(items)) names.push_back(item->object->name());
    EXPECT_EQ(names, (std::vector<std::string>{"tutoriala_gir_bt", "tut_kapat_bt"}));
    w.engine->key(pb::Key::escape, true);
    w.engine->key(pb::Key::escape, false);
    w.frames(1);
    EXPECT_FALSE(w.obj("tut").active_in_hierarchy()) << "Escape is the panel's back button";
}

}  // namespace

namespace {

TEST(FocusNav, TheDailyPanelIsReachedAndWalkedWithoutAMouse) {
    pb_test::TestWorld w;
    w.engine->set_reachability(pb::Reachability::local_area_network);
    std::string error;
    ASSERT_TRUE(w.engine->load_now(0, &error)) << error;
    w.frames(1);
    FocusNavigator nav;
    auto layout = [&] { return pb_frontend::layout_ui(w.engine->objects(), W, H); };
    auto names = [&] {
        std::vector<std::string> out;
        const auto items = layout();
        for (const auto* item : FocusNavigator::candidates(items)) out.push_back(item->object->name());
        return out;
    };
    const auto menu = names();
    ASSERT_NE(std::find(menu.begin(), menu.end(), "gunluk_bt"), menu.end());
    while (nav.focused() == nullptr || nav.focused()->name() != "gunluk_bt") ASSERT_TRUE(nav.move(NavMove::next, layout()));
    ASSERT_TRUE(nav.press(*w.engine, true, layout()));
    nav.press(*w.engine, false, layout());
    w.frames(1);
    ASSERT_TRUE(w.obj("gunluk_panel").active_in_hierarchy());
    // Courses are not made here: no Play for the day, only the panel's own buttons.
    EXPECT_EQ(names(), (std::vector<std::string>{"gunluk_kapat_bt", "gunluk_kod_oyna_bt", "gunluk_kod_sil_bt"}));
    // Its code field takes a typed space as text, not as a press of the focused button.
    EXPECT_FALSE(FocusNavigator::space_presses(*w.engine));
    w.engine->key(pb::Key::escape, true);
    w.engine->key(pb::Key::escape, false);
    w.frames(1);
    EXPECT_FALSE(w.obj("gunluk_panel").active_in_hierarchy()) << "Escape closes it";
    EXPECT_TRUE(FocusNavigator::space_presses(*w.engine)) << "with the field gone, Space presses again";
}

}  // namespace
