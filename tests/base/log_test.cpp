/*
 * Checks how text becomes a log line and where that line goes. One table of inputs and expected
 * lines serves both the escaping function and the path through debug_log to a sink, so the two
 * cannot drift apart. The sink is state shared by the whole process: each test that sets one puts
 * the default back before it ends, or later tests would write into a vector that is gone. What the
 * default sink prints is read by sending the stdout descriptor to a temporary file.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/escape.h"
#include "platform/log.h"

namespace {

// `line` is the exact expected result; in the quoted cases it includes the surrounding quotes.
struct EscapeCase {
    std::string text;
    std::string line;
};

// Control characters without a short form become \x and two hex digits, so 0x1f gives \x1f. Bytes
// from 0x80 up pass unchanged, even when they are not valid UTF-8. A typed backslash is not
// doubled. The entry with a zero byte gives its length, 8, because a string built from a plain
// literal would end at the zero.
const EscapeCase escape_cases[] = {
    {"plain words", "plain words"},
    {"", ""},
    {"two\nlines", "two\\nlines"},
    {"forged\nSaved data was fine", "forged\\nSaved data was fine"},
    {"carriage\rreturn", "carriage\\rreturn"},
    {"crlf\r\n", "crlf\\r\\n"},
    {"tab\there", "tab\\there"},
    {"bell\a", "bell\\x07"},
    {"escape\x1b[2J", "escape\\x1b[2J"},
    {"delete\x7f", "delete\\x7f"},
    {std::string("nul\0byte", 8), "nul\\x00byte"},
    {"unit\x1f", "unit\\x1f"},
    {"a backslash \\n stays", "a backslash \\n stays"},
    {"top_seçimi: Işık, ĞÜŞİÖÇ", "top_seçimi: Işık, ĞÜŞİÖÇ"},
    {"emoji ⚽ goal", "emoji ⚽ goal"},
    {"\xff\xfe raw high bytes", "\xff\xfe raw high bytes"},
    {" ~ printable edges", " ~ printable edges"},
};

TEST(DebugLog, EscapesEveryControlCharacter) {
    for (const EscapeCase& c : escape_cases) EXPECT_EQ(pb::escape_log_line(c.text), c.line) << c.line;
}

// A quoted value escapes what would end or break the quotes as well as every control, so
// `name="a\"b"` can never be read as two values.
TEST(Escape, QuotedValuesKeepTheirEnds) {
    // Unlike the line form, a quoted value doubles its backslashes; otherwise one at the end of
    // the text would escape the closing quote.
    const EscapeCase cases[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir", "\"C:\\\\dir\""},
        {"two\nlines\x01", "\"two\\nlines\\x01\""},
        {"top_seçimi ⚽", "\"top_seçimi ⚽\""},
    };
    for (const EscapeCase& c : cases) EXPECT_EQ(pb_base::quoted(c.text), c.line) << c.line;
    // The line form leaves quotes and backslashes as typed.
    EXPECT_EQ(pb_base::escape_line("say \"hi\" C:\\dir"), "say \"hi\" C:\\dir");
}

TEST(DebugLog, OneCallIsOneLineInTheSink) {
    std::vector<std::string> lines;
    pb::set_log_sink([&](const std::string& line) { lines.push_back(line); });
    for (const EscapeCase& c : escape_cases) pb::debug_log(c.text);
    pb::reset_log_sink();
    // Asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(lines.size(), std::size(escape_cases));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], escape_cases[i].line);
}

// Runs `body` with stdout sent to a file and returns what was written.
template <class Body>
std::string capture_stdout(Body body) {
    // Flushed first, so that text already waiting in the buffer goes to the real stdout and not
    // into the file.
    std::fflush(stdout);
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "tmpfile failed";
    // Keeps a second descriptor for the real stdout, so it can be put back after the body has run.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(file), STDOUT_FILENO);
    body();
    // The body's output may still be in the buffer. It has to be written before the descriptor is
    // switched back, or it would land on the real stdout.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string text;
    // Both descriptors share one file position, which the writing left at the end.
    std::rewind(file);
    char buffer[1024];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

TEST(DebugLog, DefaultSinkPrintsEachLineToStdout) {
    const std::string printed = capture_stdout([] {
        pb::debug_log("first\nsecond");
        pb::debug_log("Işık\tüç");
    });
    EXPECT_EQ(printed, "first\\nsecond\nIşık\\tüç\n");
}

TEST(DebugLog, ResetSinkReturnsToStdoutAndEmptySinkSilences) {
    std::vector<std::string> lines;
    const std::string printed = capture_stdout([&] {
        pb::set_log_sink([&](const std::string& line) { lines.push_back(line); });
        pb::debug_log("to the sink");
        // An empty sink drops the line, which is not the same as going back to stdout: "to
        // nowhere" appears in neither result.
        pb::set_log_sink(nullptr);
        pb::debug_log("to nowhere");
        pb::reset_log_sink();
        pb::debug_log("to stdout");
    });
    EXPECT_EQ(lines, std::vector<std::string>{"to the sink"});
    EXPECT_EQ(printed, "to stdout\n");
}

// The sink records a line before it throws, so "throw" is in the list even though debug_log lets
// no exception out. On "again" the sink replaces itself while it is running and logs once more:
// "nested" goes to the new sink, and so does "after".
TEST(DebugLog, SinkMayLogAndThrowWithoutHarm) {
    std::vector<std::string> lines;
    pb::set_log_sink([&](const std::string& line) {
        lines.push_back(line);
        if (line == "throw") throw std::runtime_error("sink failed");
        if (line == "again") {
            pb::set_log_sink([&](const std::string& inner) { lines.push_back("inner:" + inner); });
            pb::debug_log("nested");
        }
    });
    EXPECT_NO_THROW(pb::debug_log("throw"));
    pb::debug_log("again");
    pb::debug_log("after");
    pb::reset_log_sink();
    EXPECT_EQ(lines, (std::vector<std::string>{"throw", "again", "inner:nested", "inner:after"}));
}

}  // namespace
