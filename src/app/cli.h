// The command line of both programs: one parser, one help layout, one table of exit statuses.
// Every value is checked while parsing: numbers are whole tokens, finite and in range, integers
// integral, paths exist and are of the right kind, and an option never takes the next flag as its
// value. A refusal is one line naming the option and the form it expects; the status is 2.
//
// Adding an option is one line in the program's own file, e.g.
//   cli.number("--dt", dt, {1e-4, 1}, "SECONDS", "fixed frame time");
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/exit_status.h"

namespace CLI {
class App;
}

namespace pb_cli {

// The exit statuses (host/exit_status.h) as --help prints them.
[[nodiscard]] std::string exit_status_text();

struct Range {
    double min;
    double max;
};

enum class PathKind {
    file,          // an existing regular file
    directory,     // an existing directory
    data_dir,      // a directory, or nothing yet (it is created)
    output_file,   // not a directory, in a directory that exists and can be written
};

// Empty when `path` is of the kind, else why not ("is a directory", "does not exist", ...).
[[nodiscard]] std::string check_path(const std::filesystem::path& path, PathKind kind);

// Thrown by a value handler of `CommandLine::text` to refuse a value; the message says what is
// expected, the parser adds the option's name.
struct BadValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "0-47, 99": the build indices a --scene may name.
[[nodiscard]] std::string index_list(const std::vector<int>& indices);
// The refusal of a --scene that names no scene of `catalogue`, with the list of those there are.
[[nodiscard]] std::string no_such_scene(int index, const std::map<int, std::filesystem::path>& catalogue);

class CommandLine {
public:
    CommandLine(std::string program, std::string description);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    void flag(const std::string& name, bool& out, const std::string& help);
    void flag(const std::string& name, std::function<void()> given, const std::string& help);
    void version_flag();  // --version: parse() then answers Outcome::version
    void number(const std::string& name, double& out, Range range, const std::string& unit, const std::string& help);
    void number(const std::string& name, std::optional<double>& out, Range range, const std::string& unit,
                const std::string& help);
    void integer(const std::string& name, std::optional<int>& out, int min, int max, const std::string& unit,
                 const std::string& help);
    void path(const std::string& name, std::optional<std::filesystem::path>& out, PathKind kind,
              const std::string& unit, const std::string& help);
    // Any other value: `take` converts it and throws BadValue to refuse it. A repeatable option
    // calls `take` once per use; an optional-value option calls it with "" when given bare.
    enum class Arity { one, repeatable, optional };
    void text(const std::string& name, std::function<void(const std::string&)> take, const std::string& unit,
              const std::string& help, Arity arity = Arity::one);

    enum class Outcome { run, help, version, bad };
    // `error` gets the one line of a refusal, without the program's name.
    [[nodiscard]] Outcome parse(int argc, const char* const* argv, std::string* error);
    [[nodiscard]] std::string help() const;
    // More lines for the end of the help, after the exit statuses.
    void add_footer(const std::string& text);

    // For what the helpers above do not cover.
    [[nodiscard]] CLI::App& app() { return *app_; }

private:
    std::unique_ptr<CLI::App> app_;
    bool help_ = false;
    bool version_ = false;
};

// Parses, prints help, version or the refusal, and says how to go on: nothing to run, or the
// status to leave with.
[[nodiscard]] std::optional<int> parse_or_exit(CommandLine& cli, int argc, const char* const* argv,
                                               const std::string& program, const std::string& version);

}  // namespace pb_cli
