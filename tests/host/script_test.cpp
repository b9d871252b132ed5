// Input scripts: what a line means, what is refused and where, the text the game writes back, and
// when the player applies each event.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/script.h"
#include "support/test_support.h"

namespace {

// Turns short script texts into events and checks the parsed fields or the exact refusal, then
// plays one script against a test world. Most texts go through this helper, which wraps a string
// in a stream; the file size and path checks use parse_file on files in a temporary folder. The
// tests share no state, and refusals are compared as whole strings, so a reworded message fails
// here. The last test shows the order a frame loop keeps: apply the events due, then run the
// frame.
std::optional<pb_host::Script> parse(const std::string& text, std::string* error = nullptr) {
    std::istringstream in(text);
    return pb_host::Script::parse(in, error);
}

TEST(ScriptTest, EachCommandParsesIntoItsEvent) {
    using K = pb_host::ScriptEvent::Kind;
    auto s = parse(
        "# a run\n"
        "0.5 press Forward Button   \n"
        "0.5 release Forward Button\n"
        "1 click Jump\n"
        "1.25 keydown Space  # held\n"
        "1.5 keyup Space\n"
        "2 tap D\n"
        "2 axis Vertical -0.5\n"
        "2.5 type abcd-EFGH 2  \n"
        "\n"
        "3 end\n");
    ASSERT_TRUE(s);
    ASSERT_EQ(s->events.size(), 9u);
    struct Want {
        double time;
        K kind;
        std::string target;
        int line;
    };
    // Events for keys leave target empty and carry their key in a field of its own, so keydown,
    // keyup and tap have "" here, and two of them are checked by index after the loop.
    const std::vector<Want> want{{0.5, K::press, "Forward Button", 2}, {0.5, K::release, "Forward Button", 3},
                                 {1, K::click, "Jump", 4},          {1.25, K::key_down, "", 5},
                                 {1.5, K::key_up, "", 6},           {2, K::tap, "", 7},
                                 {2, K::axis, "Vertical", 8},       {2.5, K::text, "abcd-EFGH 2", 9},
                                 {3, K::end, "", 11}};
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(s->events[i].time, want[i].time) << i;
        EXPECT_EQ(s->events[i].kind, want[i].kind) << i;
        EXPECT_EQ(s->events[i].target, want[i].target) << i;
        EXPECT_EQ(s->events[i].line, want[i].line) << i;
    }
    EXPECT_EQ(s->events[3].key, pb::Key::space);
    EXPECT_EQ(s->events[5].key, pb::Key::d);
    EXPECT_EQ(s->events[6].value, -0.5f);
}

TEST(ScriptTest, ABadLineIsRefusedWithItsNumberAndWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A time is compared with the one before it: 2 then 1 is refused, while equal times pass, as
    // the two events at 0.5 in the test above do. A number must fill its whole word, so 1.5s is no
    // time. An axis value out of range gets the same message as a missing one.
    for (const Case& c : {Case{"1 press A\nx press B\n", "line 2: bad time \"x\""},
                          Case{"-1 press A\n", "line 1: bad time \"-1\""},
                          Case{"1.5s press A\n", "line 1: bad time \"1.5s\""},
                          Case{"2 press A\n1 press B\n", "line 2: time goes backwards"},
                          Case{"1\n", "line 1: missing command"},
                          Case{"1 press\n", "line 1: press needs an object name"},
                          Case{"1 keydown Escape2\n", "line 1: unknown key \"Escape2\""},
                          Case{"1 axis Horizontal 1\n", "line 1: unknown axis \"Horizontal\""},
                          Case{"1 axis Vertical\n", "line 1: axis needs a name and a value from -1 to 1"},
                          Case{"1 axis Vertical 1.5\n", "line 1: axis needs a name and a value from -1 to 1"},
                          Case{"1 tap Space Space\n", "line 1: unexpected \"Space\" after tap Space"},
                          Case{"1 type   \n", "line 1: type needs a text"},
                          Case{"1 jump\n", "line 1: unknown command \"jump\""}}) {
        std::string error;
        EXPECT_FALSE(parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(ScriptTest, TheHeaderGivesTheStartOfARecordedRun) {
    auto s = parse("pitchburst-script 1\nscene 3\ndt 0.016666666666666666\npref Para 120\npref ads 0\n0.5 end\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->scene, 3);
    EXPECT_EQ(s->dt, 1.0 / 60.0);
    EXPECT_EQ(s->prefs, (std::map<std::string, std::int32_t>{{"Para", 120}, {"ads", 0}}));
    ASSERT_EQ(s->events.size(), 1u);

    auto assisted = parse("pitchburst-script 1\nscene 22\nassist 1\n0.1 track 0.1 0 0.5 2.25\n0.5 end\n");
    ASSERT_TRUE(assisted);
    EXPECT_TRUE(assisted->assist);
    ASSERT_EQ(assisted->events.size(), 2u);
    EXPECT_EQ(assisted->events[0].kind, pb_host::ScriptEvent::Kind::track);
    EXPECT_EQ(assisted->events[0].game_time, 0.1);
    EXPECT_EQ(assisted->events[0].position.z, 2.25f);
    EXPECT_FALSE(s->assist) << "a run without the line had no assist";

    auto old_style = parse("# no version line: the first format\n0.5 end\n");
    ASSERT_TRUE(old_style);
    EXPECT_FALSE(old_style->scene);
    EXPECT_FALSE(old_style->dt);
}

TEST(ScriptTest, AnotherVersionOrAMisplacedHeaderIsRefusedWithWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"pitchburst-script 0\n", "line 1: script format version 0 is older than this game reads (1); "
                                            "record the run again with this game"},
             Case{"# made by a later game\npitchburst-script 2\n", "line 2: script format version 2 is newer than "
                                                                   "this game reads (1); record the run again with this game"},
             Case{"pitchburst-script one\n", "line 1: bad format version \"one\""},
             Case{"0.5 end\npitchburst-script 1\n", "line 2: the pitchburst-script line must come first"},
             Case{"1 press A\nscene 3\n", "line 2: scene belongs before the first event"},
             Case{"scene -1\n", "line 1: scene needs a build index"},
             Case{"dt 0\n", "line 1: dt needs a frame time from 0.0001 to 1 seconds"},
             Case{"pref Para 1.5\n", "line 1: pref needs a key and a whole 32-bit value"},
             Case{"pref Para 4294967296\n", "line 1: pref needs a key and a whole 32-bit value"},
             Case{"phase 0.02\n", "line 1: phase needs seconds within one physics step"},
             Case{"time-scale -1\n", "line 1: time-scale needs a value from 0 to 100"},
             Case{"assist yes\n", "line 1: assist needs 0 or 1"},
             Case{"1 track 0.5 1 2\n", "line 1: track needs a game time and a position x y z"},
             Case{"1 track -1 0 0 0\n", "line 1: track needs a game time and a position x y z"},
             Case{"1 track 0.5 1 2 3 4\n", "line 1: unexpected \"4\" after track ..."},
         }) {
        std::string error;
        EXPECT_FALSE(parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// The command line's ranges hold for the same values in a script, and what a refusal quotes is
// escaped as the log escapes it.
TEST(ScriptTest, ValuesOutsideTheCommandLinesRangesAndStrayBytesAreRefused) {
    struct Case {
        // A std::string because one case holds a zero byte. That case gives its length, 12, since
        // a literal read up to its first zero would end as "1 press A", a good line with nothing
        // to refuse.
        std::string text;
        std::string error;
    };
    // Just one byte-order mark is skipped at the start: with two, the second becomes part of the
    // time word and is quoted back with it. The literal there is split before the 1 because a hex
    // escape takes in every hex digit that follows, so \xbf1 would be one escape.
    const Case cases[] = {
        {"dt 1e-300\n", "line 1: dt needs a frame time from 0.0001 to 1 seconds"},
        {"dt 0.00009\n", "line 1: dt needs a frame time from 0.0001 to 1 seconds"},
        {"dt 1.5\n", "line 1: dt needs a frame time from 0.0001 to 1 seconds"},
        {"scene 10000\n", "line 1: scene needs a build index"},
        {"86400.5 end\n", "line 1: time 86400.5 is past 86400 seconds, the longest run"},
        {"1e300 end\n", "line 1: time 1e300 is past 86400 seconds, the longest run"},
        {"pitchburst-script +1\n", "line 1: bad format version \"+1\""},
        {"pitchburst-script 01\n", "line 1: bad format version \"01\""},
        {"pitchburst-script 1.0\n", "line 1: bad format version \"1.0\""},
        {"pitchburst-script\n", "line 1: bad format version \"\""},
        {"pitchburst-script 99999999999999999999\n", "line 1: bad format version \"99999999999999999999\""},
        {std::string("1 press A\0B\n", 12), "line 1: a control character \"\\x00\" in the line"},
        {"1 press A\x1b[2J\n", "line 1: a control character \"\\x1b\" in the line"},
        {"1 keydown Sp\"ace\n", "line 1: unknown key \"Sp\\\"ace\""},
        {"\xef\xbb\xbf\xef\xbb\xbf" "1 end\n", "line 1: bad time \"\xef\xbb\xbf" "1\""},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // At the edges of the ranges, with a byte-order mark and Windows line ends, a script still reads.
    auto edges = parse("\xef\xbb\xbfpitchburst-script 1\r\ndt 0.0001\r\n0 press A\tB\r\n86400 end\r\n");
    ASSERT_TRUE(edges);
    EXPECT_EQ(edges->dt, 1e-4);
    ASSERT_EQ(edges->events.size(), 2u);
    // A tab is allowed inside a name, unlike the control characters refused above, and the
    // carriage return at the end of the line does not reach the target.
    EXPECT_EQ(edges->events[0].target, "A\tB");
    EXPECT_EQ(edges->events[1].time, 86400);
}

TEST(ScriptTest, AScriptPastItsLinesOrBytesIsRefusedInOneLine) {
    std::string lines;
    for (int i = 1; i < pb_host::Script::max_lines; ++i) lines += "#\n";
    std::string error;
    EXPECT_TRUE(parse(lines + "1 end", &error)) << error << ": the last line has no newline and is still in";
    EXPECT_FALSE(parse(lines + "\n1 end\n", &error));
    EXPECT_EQ(error, "line 500001: more than 500000 lines; a script holds at most that many");

    pb_test::TempDir dir;
    const auto big = dir.path() / "big.txt";
    // The text is a good script, so growing the file to one byte over the cap leaves its size as
    // the reason for the refusal. The stream case further down gets the same message without a
    // path.
    std::ofstream(big) << "0 end\n";
    std::filesystem::resize_file(big, pb_host::Script::max_bytes + 1);  // sparse: costs no disk
    EXPECT_FALSE(pb_host::Script::parse_file(big.string(), &error));
    EXPECT_EQ(error, big.string() + ": larger than 32 MiB; a script holds at most that");
    std::string huge(pb_host::Script::max_bytes + 1, ' ');
    EXPECT_FALSE(parse(huge, &error)) << "a stream is held to the same cap";
    EXPECT_EQ(error, "larger than 32 MiB; a script holds at most that");

    // A newline is legal in a POSIX file name. Quoted raw it would split the message in two, so
    // the refusal is expected to show it as a backslash and an n.
    const auto odd = dir.path() / "new\nline.txt";
    std::ofstream(odd) << "x end\n";
    EXPECT_FALSE(pb_host::Script::parse_file(odd.string(), &error));
    EXPECT_EQ(error, (dir.path() / "new\\nline.txt").string() + ": line 1: bad time \"x\"") << "the path is escaped too";
}

TEST(ScriptTest, TheWrittenTextParsesBackToTheSameEvents) {
    const std::string text = "0.250 press Forward\n1.000 keydown Left\n1.020 axis Vertical 0.75\n2.000 tap Space\n"
                             "2.500 keyup Left\n3.000 release Forward\n4.000 click Retry\n4.200 type 8606-5NS2-2\n5.000 end\n";
    auto s = parse(text);
    ASSERT_TRUE(s);
    s->scene = 12;
    s->dt = 1.0 / 60.0;
    s->prefs = {{"Para", -3}};
    s->time_scale = 0.75f;
    s->phase = -4.5e-10;  // just past a step
    s->assist = true;
    // Put in before the final end event, at index 8 of what are then ten events. Its time, 4.5,
    // lies between 4.2 and 5, so the written script does not go backwards in time and can be
    // parsed again.
    pb_host::ScriptEvent point;
    point.kind = pb_host::ScriptEvent::Kind::track;
    point.time = 4.5;
    point.game_time = 4.25;
    point.position = {-1.25f, 0.5f, 40.125f};
    s->events.insert(s->events.end() - 1, point);
    auto again = parse(s->to_text());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->scene, 12);
    EXPECT_EQ(again->dt, 1.0 / 60.0);  // to the last bit
    EXPECT_EQ(again->prefs, s->prefs);
    EXPECT_EQ(again->time_scale, s->time_scale);
    EXPECT_EQ(again->phase, s->phase);
    EXPECT_TRUE(again->assist);
    ASSERT_EQ(again->events.size(), s->events.size());
    EXPECT_EQ(again->events[8].game_time, 4.25);
    EXPECT_EQ(again->events[8].position.x, -1.25f);
    EXPECT_EQ(again->events[8].position.z, 40.125f);
    // The line numbers are left out: the written text now has header lines such as scene, which
    // must stand before the first event and so move the events down.
    for (std::size_t i = 0; i < s->events.size(); ++i) {
        EXPECT_EQ(again->events[i].time, s->events[i].time);
        EXPECT_EQ(again->events[i].kind, s->events[i].kind);
        EXPECT_EQ(again->events[i].target, s->events[i].target);
        EXPECT_EQ(again->events[i].key, s->events[i].key);
        EXPECT_EQ(again->events[i].value, s->events[i].value);
    }
}

// A tap is down for exactly one frame; an event applies before the first frame at or after its time.
TEST(ScriptTest, ThePlayerAppliesEventsAtTheirFrameAndReleasesATapAfterOne) {
    pb_test::TestWorld w(false);
    auto s = parse("0.05 tap Space\n0.05 keydown Left\n0.1 keyup Left\n0.2 end\n");
    ASSERT_TRUE(s);
    pb_host::ScriptPlayer player(std::move(*s));
    std::vector<std::string> seen;
    for (int f = 0; f < 20; ++f) {
        // Frames fall at 0.00, 0.02, 0.04, 0.06 and so on. Frame 3, at 0.06, is the first not
        // before 0.05, so the tap and the keydown both land there; Space is up again at frame 4,
        // and Left goes up at frame 5.
        const double t = f * 0.02;
        // apply returns false once end is due, and the loop stops before running that frame: 0.2 /
        // 0.02 gives end@10. The limit of 20 frames keeps the test from hanging should end not be
        // seen.
        if (!player.apply(*w.engine, t)) {
            seen.push_back("end@" + std::to_string(f));
            break;
        }
        const pb::Input& in = w.engine->input();
        seen.push_back(std::to_string(f) + (in.held(pb::Key::space) ? "S" : "") + (in.held(pb::Key::left) ? "L" : ""));
        w.engine->frame(0.02f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2", "3SL", "4L", "5", "6", "7", "8", "9", "end@10"}));
}

}  // namespace
