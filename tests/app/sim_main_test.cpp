// The headless runner's command line, run as a player would type it.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/pref_store.h"
#include "support/test_support.h"

namespace {

// Starts the runner as a child process with an exact list of words and no shell between, and keeps
// its exit status, stdout and stderr apart. run_sim does the starting and waiting, entries turns a
// directory into a list that can be compared before and after, and lines_starting picks the
// summary lines a test cares about. Each test works in its own temporary directory, which is also
// the child's working directory, so relative names in the arguments refer to files the test has
// put there.
struct SimRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs pitchburst-sim with exactly these words, in `cwd`.
SimRun run_sim(const std::vector<std::string>& args, const std::filesystem::path& cwd) {
    // The child opens these paths after its chdir, so cwd has to be absolute; a relative one would
    // be resolved a second time from inside itself.
    const auto out_file = cwd / ".out", err_file = cwd / ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        // After fork the child leaves through _exit, which skips the exit handlers and the
        // buffered output it inherited from the test process. The codes 125 and 126 tell a failed
        // chdir from a failed execv.
        if (chdir(cwd.c_str()) != 0) _exit(125);
        const int out = open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Descriptors 1 and 2 stay open across execv, so the runner writes into the two files
        // without knowing of them.
        dup2(out, 1);
        dup2(err, 2);
        // execv wants the program name first, pointers to non-const characters and a null pointer
        // at the end. The casts only satisfy that signature; nothing here writes through them.
        std::vector<char*> argv{const_cast<char*>(PB_SIM_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(PB_SIM_BINARY, argv.data());
        // Reached only if execv fails, because on success it does not return.
        _exit(126);
    }
    int status = 0;
    // The output files are complete only once the child has ended, so the wait must come before
    // they are read.
    waitpid(pid, &status, 0);
    SimRun r;
    // A child ended by a signal has no exit status; -1 keeps a crash from matching any status a
    // test expects.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = pb_test::read_file(out_file);
    r.err = pb_test::read_file(err_file);
    // Both files lie in the directory whose entries a test may compare, so they have to be gone
    // before the result is returned.
    std::filesystem::remove(out_file);
    std::filesystem::remove(err_file);
    return r;
}

// Lists the names directly inside dir, dot files included, without going into subdirectories. The
// names are not sorted: they stand in the iterator's order, which the standard leaves unspecified.
std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename());
    return out;
}

TEST(SimCommandLine, BadValuesAreRefusedInOneLineWithStatusTwo) {
    pb_test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "scripts");
    // A saved game beside the refusals: none of them may touch it.
    {
        // The enclosing block closes the store before its file is read, so the bytes kept for
        // comparison are those of a closed database.
        auto store = pb_engine::SqlitePrefStore::open(dir.path() / "data", nullptr);
        store->set_int("Para", 77);
    }
    const std::string saved_before = pb_test::read_file(dir.path() / "data" / "prefs.sqlite");
    {
        // Each stream is a temporary that closes at the end of its statement. Each file has one
        // flaw, so the message a row expects can come from that flaw alone.
        std::ofstream(dir.path() / "nan.txt") << "nan click ForwardButton\n";
        std::ofstream(dir.path() / "inf.txt") << "inf end\n";
        std::ofstream(dir.path() / "hex.txt") << "0x10 end\n";
        std::ofstream(dir.path() / "trailing.txt") << "1.0 keydown Space now\n";
        std::ofstream(dir.path() / "end_words.txt") << "2 end of it\n";
        std::ofstream(dir.path() / "axis_words.txt") << "2 axis Vertical 0.5 more\n";
        std::ofstream(dir.path() / "axis_nan.txt") << "2 axis Vertical nan\n";
        std::ofstream(dir.path() / "dt_tiny.txt") << "pitchburst-script 1\ndt 1e-300\n1 end\n";
        std::ofstream(dir.path() / "version_sign.txt") << "pitchburst-script +1\n1 end\n";
        // The length is given because the text holds a zero byte, at which a plain C string would
        // end: 3 bytes of mark, 9 of text, the zero, 3 more of mark and the line break make 17.
        // The literal is split in front of the 1 because a hex escape would otherwise take it in
        // as another digit.
        std::ofstream(dir.path() / "nul_bom.txt") << std::string("\xef\xbb\xbf" "1 press A\0\xef\xbb\xbf\n", 17);
        std::ofstream(dir.path() / "many_lines.txt") << [] {
            std::string text;
            for (int i = 0; i <= 500000; ++i) text += "0 end\n";
            return text;
        }();
    }
    // Some rows sit right at an edge: 2147483648 is one more than a signed 32-bit number can hold.
    // "-1" after --scene is read as a value and refused for its form, while "--quiet" after
    // --data-dir is recognised as an option and reported as a missing value.
    const struct {
        std::vector<std::string> args;
        std::string message;  // a part of the one line on stderr
    } cases[] = {
        {{"--duration", "-1"}, "--duration expects SECONDS from 0 to 86400, got \"-1\""},
        {{"--duration", "nan"}, "--duration expects SECONDS"},
        {{"--duration", "inf"}, "--duration expects SECONDS"},
        {{"--duration", "1e300"}, "--duration expects SECONDS"},
        {{"--dt", "1e-300"}, "--dt expects SECONDS from 0.0001 to 1, got \"1e-300\""},
        {{"--dt", "0.01abc"}, "--dt expects SECONDS"},
        {{"--dt", "0"}, "--dt expects SECONDS"},
        {{"--scene", "3abc"}, "--scene expects a whole number N from 0 to 9999, got \"3abc\""},
        {{"--scene", "200"}, "--scene 200: no such scene; the scenes are "},
        {{"--scene", "-1"}, "--scene expects a whole number N"},
        {{"--scene"}, "--scene needs a value: N"},
        {{"--scene", "1", "--scene", "2"}, "--scene is given more than once"},
        {{"--set", "Para=12x"}, "--set expects KEY=VALUE with a whole 32-bit VALUE, got \"Para=12x\""},
        {{"--set", "Para=1.5"}, "--set expects KEY=VALUE"},
        {{"--set", "Para=2147483648"}, "--set expects KEY=VALUE"},
        {{"--set", "=3"}, "--set expects KEY=VALUE"},
        {{"--set", "Para=1", "extra"}, "not expected: extra"},
        {{"--file", "."}, "--file PATH: \".\" is a directory, not a file"},
        {{"--file", "missing.json"}, "--file PATH: \"missing.json\" does not exist"},
        {{"--script", "scripts"}, "--script PATH: \"scripts\" is a directory, not a file"},
        {{"--data-dir", "--quiet"}, "--data-dir needs a value: DIR (--quiet is an option)"},
        {{"--data-dir", "nan.txt"}, "--data-dir DIR: \"nan.txt\" is not a directory"},
        {{"--check-scenes", "missing"}, "--check-scenes expects a directory (does not exist)"},
        {{"--quiet=0"}, "--quiet takes no value"},
        {{"--bogus"}, "not expected: --bogus"},
        {{"leftover"}, "not expected: leftover"},
        {{"--script", "nan.txt"}, "nan.txt: line 1: bad time \"nan\""},
        {{"--script", "inf.txt"}, "inf.txt: line 1: bad time \"inf\""},
        {{"--script", "hex.txt"}, "hex.txt: line 1: bad time \"0x10\""},
        {{"--script", "trailing.txt"}, "trailing.txt: line 1: unexpected \"now\" after keydown Space"},
        {{"--script", "end_words.txt"}, "end_words.txt: line 1: unexpected \"of\" after end"},
        {{"--script", "axis_words.txt"}, "axis_words.txt: line 1: unexpected \"more\" after axis Vertical 0.5"},
        {{"--script", "axis_nan.txt"}, "axis_nan.txt: line 1: axis needs a name and a value from -1 to 1"},
        {{"--scene", "99", "--file", "nan.txt"}, "--scene and --file name two scenes"},
        {{"--script", "dt_tiny.txt"}, "dt_tiny.txt: line 2: dt needs a frame time from 0.0001 to 1 seconds"},
        {{"--script", "version_sign.txt"}, "version_sign.txt: line 1: bad format version \"+1\""},
        {{"--script", "nul_bom.txt"}, "nul_bom.txt: line 1: a control character \"\\x00\" in the line\n"},
        {{"--script", "many_lines.txt"}, "many_lines.txt: line 500001: more than 500000 lines"},
        {{"--script", "many_lines.txt", "--data-dir", "data"}, "many_lines.txt: line 500001: more than 500000 lines"},
    };
    // Taken once all the files above are in place, so any difference later comes from the runs.
    const auto before = entries(dir.path());
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        std::vector<std::string> args = c.args;
        // Added last, so the row with a bare --scene really runs as "--scene --quiet" and is still
        // told that a value is missing.
        args.push_back("--quiet");
        const SimRun r = run_sim(args, dir.path());
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << "\n" << r.err;
        // Exactly one line break: neither a usage text nor a second complaint may follow the
        // refusal.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_EQ(entries(dir.path()), before) << "a refused command line left something behind";
    // One row names this very data directory together with a bad script, so the comparison covers
    // a refusal that had a saved game within reach.
    EXPECT_EQ(pb_test::read_file(dir.path() / "data" / "prefs.sqlite"), saved_before);
}

TEST(SimCommandLine, GoodValuesRunAndHelpListsTheExitStatuses) {
    pb_test::TempDir dir;
    // 0.5 seconds in steps of 0.05 give the 10 frames expected below. The plus sign is accepted
    // here, though a script's format version refuses one, and --set may be repeated while --scene
    // may not.
    SimRun r = run_sim({"--scene", "99", "--duration", "0.5", "--dt", "+0.05", "--set", "Para=-12", "--set", "ads=1",
                     "--quiet"},
                    dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("pref Para=-12\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("pref ads=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frames: 10\n"), std::string::npos) << r.out;

    r = run_sim({"--help"}, dir.path());
    EXPECT_EQ(r.status, 0);
    for (const char* part : {"--scene N", "--dt SECONDS", "--set KEY=VALUE", "Exit status:", "  2  bad input",
                             "  4  another game already runs"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;

    r = run_sim({"--version"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // The whole output is compared, so nothing may be printed beside the name and the version.
    EXPECT_EQ(r.out, std::string("pitchburst-sim ") + PB_VERSION + "\n");
}

TEST(SimCommandLine, ABusyDataDirectoryExitsWithFour) {
    pb_test::TempDir dir;
    // This process holds the directory while the runner, a process of its own, asks for it. The
    // lock has to stay in scope until the run is over, or the directory would be free again.
    auto lock = pb_base::DataDirLock::acquire(dir.path() / "data", nullptr);
    ASSERT_TRUE(lock);
    const SimRun r = run_sim({"--data-dir", (dir.path() / "data").string(), "--scene", "99", "--quiet"}, dir.path());
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("already running"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Keeps the lines in the order they were printed, whatever the order of starts. A line is added
// once for each start it matches, so starts should not be prefixes of one another.
std::vector<std::string> lines_starting(const std::string& out, const std::vector<std::string>& starts) {
    std::vector<std::string> found;
    std::size_t at = 0;
    while (at < out.size()) {
        const std::size_t end = out.find('\n', at);
        // On a last line without a line break, end is npos and the count is larger than what
        // remains; substr then stops at the end of the text.
        const std::string line = out.substr(at, end - at);
        for (const std::string& s : starts)
            if (line.rfind(s, 0) == 0) found.push_back(line);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return found;
}

TEST(SimCommandLine, TheSummaryTellsWhatThePanelsAroundARunTold) {
    pb_test::TempDir dir;
    const std::string scripts = std::string(PB_SOURCE_ASSETS) + "/scripts/";
    // The first two runs share this directory, so their order matters: the first leaves the
    // records and the ghost that the second is measured against.
    const std::string data = (dir.path() / "data").string();
    // Amateur level 1's figures are matched to the hundredth, as a check of the results line; level
    // 6's only where the game fixes them.
    const struct {
        // Each row begins with --scene N --script PATH, because the trace below names the run by
        // the words at positions 1 and 3.
        std::vector<std::string> args;
        // In the ghost pattern \1 repeats the digit just captured, so "4 of 4 marks passed"
        // matches and "3 of 4 marks passed" does not: all marks must be passed, however many there
        // are.
        std::vector<std::string> lines;  // patterns of the results, failure, records and ghost lines, in order
    } runs[] = {
        {{"--scene", "3", "--script", scripts + "level03_complete.txt", "--data-dir", data},
         {R"(results: scene 3 "First Touch" time 12\.68 s health 100\.0 coins 5 stars 3 new best: time stars health)",
          R"(records: time 12\.68 s stars 3 health 100\.0)"}},
        // The same run again betters nothing, and races the first as its ghost, level at every mark.
        {{"--scene", "3", "--script", scripts + "level03_complete.txt", "--data-dir", data},
         {R"(results: scene 3 "First Touch" time 12\.68 s health 100\.0 coins 5 stars 3)",
          R"(records: time 12\.68 s stars 3 health 100\.0)",
          R"(ghost: a run of 15\.[0-9]+ s in 1[0-9][0-9] track points; ([0-9]) of \1 marks passed( \+0\.0[0-2][0-9])+)"}},
        {{"--scene", "3", "--script", scripts + "level03_complete.txt", "--assist"},
         {R"(results: scene 3 "First Touch" time 12\.68 s health 100\.0 coins 5 stars 3 assisted new best: time stars health)",
          R"(records: assisted: time 12\.68 s stars 3 health 100\.0)"}},
        {{"--scene", "3", "--script", scripts + "level03_saved.txt"}, {R"(failure: "Saved by the keeper")"}},
        {{"--scene", "3", "--script", scripts + "level03_fall.txt"}, {R"(failure: "Fell off the course")"}},
        {{"--scene", "3", "--script", scripts + "level03_timeout.txt"}, {R"(failure: "Time's up")"}},
        {{"--scene", "3", "--script", scripts + "level03_out_of_health.txt", "--set", "Para=14"},
         {R"(failure: "Out of health after 5 hits" "Continuing costs 15 coins; you have 14")"}},
        {{"--scene", "8", "--script", scripts + "level08_complete.txt"},
         {R"(results: scene 8 "The Windmill Row" time [0-9.]+ s health 100\.0 coins 25 stars 3 new best: time stars health)",
          R"(records: time [0-9.]+ s stars 3 health 100\.0)"}},
    };
    for (const auto& r : runs) {
        std::vector<std::string> args = r.args;
        // The patterns quote scene names and failure texts in English, so the language is set and
        // not left to the settings or the system.
        args.insert(args.end(), {"--quiet", "--language", "en"});
        SCOPED_TRACE(args[1] + " " + args[3]);
        const SimRun run = run_sim(args, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto lines = lines_starting(run.out, {"results: ", "failure: ", "records: ", "ghost: "});
        // An assertion, not an expectation: the loop below reads both lists with the same index.
        // It also catches a line too many, such as a ghost line in a first run.
        ASSERT_EQ(lines.size(), r.lines.size()) << run.out;
        // regex_match must cover the whole line, so "new best" after the repeated run would fail
        // although the front of the line fits.
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(std::regex_match(lines[i], std::regex(r.lines[i]))) << lines[i] << "\n  is not\n" << r.lines[i];
    }
}

}  // namespace
