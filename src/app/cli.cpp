/*
 * Declares a program's options on CLI11, parses argv into the caller's variables and words each
 * refusal as a sentence that names the option. The number, integer and path adders go through
 * text(), whose handler refuses a value that looks like an option and then runs the conversion it
 * was given. A conversion reports a bad value by throwing, and parse() turns CLI11's errors into
 * Outcome::bad with a message. Options must be added before parse(), and the variables handed over
 * by reference must outlive it, since they are written while it runs.
 */
#include "app/cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <system_error>

#include "base/escape.h"
#include "base/numbers.h"

namespace pb_cli {

namespace fs = std::filesystem;

namespace {

// Prints a range limit without trailing zeros: 60 gives "60", 0.5 gives "0.5". Beyond six
// significant digits it rounds or turns to an exponent, so 1000000 shows as "1e+06".
std::string shown(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
}

// CLI11's own refusals, reworded to name the option and the form it expects.
std::string reworded(const std::string& message) {
    // "--scene: 1 required INDEX missing" becomes "--scene needs a value: INDEX"; the form is what
    // stands between the two fixed parts.
    const std::string required = ": 1 required ";
    if (const auto at = message.find(required); at != std::string::npos && message.ends_with(" missing")) {
        const std::string form = message.substr(at + required.size(),
                                                message.size() - at - required.size() - std::string(" missing").size());
        return message.substr(0, at) + " needs a value: " + form;
    }
    const std::string override_text = " was given a disallowed flag override";
    // The text before this suffix is taken as the bare name, so the dashes are put back: "quiet"
    // becomes "--quiet takes no value".
    if (message.ends_with(override_text))
        return "--" + message.substr(0, message.size() - override_text.size()) + " takes no value";
    if (const auto at = message.find(": At Most 1 required but received"); at != std::string::npos)
        return message.substr(0, at) + " is given more than once";
    // Sentences thrown by the value handlers below already name their option and come through here
    // unchanged.
    return message;
}

// CLI11 hands a required value over even when it is the next option; a value never starts with
// "-" and a letter, so "--data-dir --quiet" is a missing value, while "--duration -1" is a number.
bool looks_like_option(const std::string& value) {
    // A lone "-" counts as a value, and so does "-.5"; "-inf" counts as an option.
    return value.size() >= 2 && value[0] == '-' && !(value[1] >= '0' && value[1] <= '9') && value[1] != '.';
}

}  // namespace

std::string exit_status_text() {
    return "Exit status:\n"
           "  0  done\n"
           "  1  the run failed: a scene check found an error, a screenshot could not be saved\n"
           "  2  bad input: an unknown option, a bad value or path, a bad script or scene file,\n"
           "     a scene that does not exist\n"
           "  3  no window: no display could be opened (pitchburst only)\n"
           "  4  another game already runs on the same data directory\n";
}

// Returns an empty string when the path will do, else a phrase that completes a sentence beginning
// with the path. The first check that fails decides the phrase.
std::string check_path(const fs::path& path, PathKind kind) {
    if (path.empty()) return "is empty";
    std::error_code ec;
    // The error_code form reports a missing path as a status instead of throwing. Links are
    // followed, so a dangling one counts as missing.
    const fs::file_status st = fs::status(path, ec);
    const bool exists = fs::exists(st);
    switch (kind) {
        case PathKind::file:
            if (!exists) return "does not exist";
            if (fs::is_directory(st)) return "is a directory, not a file";
            if (!fs::is_regular_file(st)) return "is not a regular file";
            if (::access(path.c_str(), R_OK) != 0) return "cannot be read";
            return {};
        case PathKind::directory:
            if (!exists) return "does not exist";
            if (!fs::is_directory(st)) return "is not a directory";
            return {};
        // A data directory that is not there yet is accepted.
        case PathKind::data_dir:
            if (exists && !fs::is_directory(st)) return "is not a directory";
            return {};
        case PathKind::output_file: {
            if (fs::is_directory(st)) return "is a directory, not a file";
            if (exists && !fs::is_regular_file(st)) return "is not a regular file";
            // A bare "shot.png" has no parent path, so the current directory is checked in its
            // place.
            const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
            if (!fs::is_directory(parent, ec)) return "is in " + parent.string() + ", which is not a directory";
            if (::access(parent.c_str(), W_OK) != 0) return "is in " + parent.string() + ", which cannot be written";
            if (exists && ::access(path.c_str(), W_OK) != 0) return "cannot be written";
            return {};
        }
    }
    return {};
}

// Folds runs of consecutive numbers: 1, 2, 3, 5, 6, 9 gives "1-3, 5, 6, 9", a run of two staying a
// pair. The indices must be ascending for runs to be found.
std::string index_list(const std::vector<int>& indices) {
    std::string out;
    for (std::size_t i = 0; i < indices.size();) {
        std::size_t j = i;
        while (j + 1 < indices.size() && indices[j + 1] == indices[j] + 1) ++j;
        if (!out.empty()) out += ", ";
        out += std::to_string(indices[i]);
        if (j > i) out += (j == i + 1 ? ", " : "-") + std::to_string(indices[j]);
        i = j + 1;
    }
    return out.empty() ? "none" : out;
}

std::string no_such_scene(int index, const std::map<int, fs::path>& catalogue) {
    std::vector<int> indices;
    for (const auto& entry : catalogue) indices.push_back(entry.first);
    return "--scene " + std::to_string(index) + ": no such scene; the scenes are " + index_list(indices);
}

CommandLine::CommandLine(std::string program, std::string description)
    : app_(std::make_unique<CLI::App>(std::move(description), std::move(program))) {
    // Removes CLI11's own help flag, which reports help by throwing a ParseError that parse()
    // would take for bad input. The plain flag below only sets help_.
    app_->set_help_flag();
    app_->add_flag("-h,--help", help_, "print this help and exit");
    app_->get_formatter()->column_width(28);
    app_->footer(exit_status_text());
}

CommandLine::~CommandLine() = default;

// footer() replaces the earlier text, so the exit statuses are repeated here, and a second call
// drops what the first one added.
void CommandLine::add_footer(const std::string& text) { app_->footer(exit_status_text() + "\n" + text); }

void CommandLine::version_flag() { app_->add_flag("--version", version_, "print the version and exit"); }

void CommandLine::flag(const std::string& name, bool& out, const std::string& help) {
    // A flag takes no value: "--quiet=0" is refused rather than read as false.
    app_->add_flag(name, out, help)->disable_flag_override();
}

void CommandLine::flag(const std::string& name, std::function<void()> given, const std::string& help) {
    app_->add_flag_callback(name, std::move(given), help)->disable_flag_override();
}

void CommandLine::text(const std::string& name, std::function<void(const std::string&)> take, const std::string& unit,
                       const std::string& help, Arity arity) {
    // Captures by value, because it runs during parse(), long after this call has returned.
    auto handle = [name, take, unit](const std::string& value) {
        if (looks_like_option(value))
            throw CLI::ValidationError(name + " needs a value: " + unit + " (" + value + " is an option)");
        try {
            take(value);
        } catch (const BadValue& bad) {
            // With unit "seconds" and range 0 to 60, a value of 90 reads "--duration expects
            // seconds from 0 to 60, got" and the quoted value.
            throw CLI::ValidationError(name + " expects " + bad.what() + ", got " + pb_base::quoted(value));
        }
    };
    CLI::Option* option = nullptr;
    if (arity == Arity::repeatable) {
        option = app_->add_option_function<std::vector<std::string>>(
            name, [handle](const std::vector<std::string>& values) {
                // Values are taken in the order given, so those before a bad one have already been
                // handed to take.
                for (const std::string& v : values) handle(v);
            }, help);
        // One value for each time the option is named; otherwise it would also swallow the
        // arguments that follow.
        option->allow_extra_args(false);
    } else {
        option = app_->add_option_function<std::string>(name, handle, help);
        if (arity == Arity::optional) option->expected(0, 1);
    }
    // CLI11 repeats this name in its "1 required ... missing" message, where reworded() picks it
    // up.
    option->type_name(unit);
}

namespace {

// Both limits are accepted; text that is no number and a number out of range get the same message.
double in_range(const std::string& v, Range range, const std::string& unit) {
    const auto d = pb_base::parse_decimal(v);
    if (!d || *d < range.min || *d > range.max) throw BadValue(unit + " from " + shown(range.min) + " to " + shown(range.max));
    return *d;
}

}  // namespace

// An option that is not given leaves out untouched, so its initial value is the default.
void CommandLine::number(const std::string& name, double& out, Range range, const std::string& unit,
                         const std::string& help) {
    text(name, [&out, range, unit](const std::string& v) { out = in_range(v, range, unit); }, unit, help);
}

void CommandLine::number(const std::string& name, std::optional<double>& out, Range range, const std::string& unit,
                         const std::string& help) {
    text(name, [&out, range, unit](const std::string& v) { out = in_range(v, range, unit); }, unit, help);
}

void CommandLine::integer(const std::string& name, std::optional<int>& out, int min, int max, const std::string& unit,
                          const std::string& help) {
    text(
        name,
        [&out, min, max, unit](const std::string& v) {
            const auto n = pb_base::parse_integer(v);
            if (!n || *n < min || *n > max)
                throw BadValue("a whole number " + unit + " from " + std::to_string(min) + " to " + std::to_string(max));
            // The value lies between two ints by now, so narrowing cannot change it.
            out = static_cast<int>(*n);
        },
        unit, help);
}

void CommandLine::path(const std::string& name, std::optional<fs::path>& out, PathKind kind, const std::string& unit,
                       const std::string& help) {
    text(
        name,
        [name, &out, kind, unit](const std::string& v) {
            const std::string why = check_path(v, kind);
            // Thrown directly rather than as BadValue, since "expects ..., got ..." would not fit
            // a reason such as "does not exist".
            if (!why.empty()) throw CLI::ValidationError(name + " " + unit + ": " + pb_base::quoted(v) + " " + why);
            out = fs::path(v);
        },
        unit, help);
}

CommandLine::Outcome CommandLine::parse(int argc, const char* const* argv, std::string* error) {
    try {
        app_->parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (error) *error = reworded(e.what());
        return Outcome::bad;
    }
    // Reached only when the whole line parsed, so a bad option beside --help is still refused;
    // help wins over version.
    if (help_) return Outcome::help;
    if (version_) return Outcome::version;
    return Outcome::run;
}

std::string CommandLine::help() const { return app_->help(); }

// An empty result means carry on; a number is the status to exit with. Help and version go to
// standard output, a refusal to standard error.
std::optional<int> parse_or_exit(CommandLine& cli, int argc, const char* const* argv, const std::string& program,
                                 const std::string& version) {
    std::string error;
    switch (cli.parse(argc, argv, &error)) {
        case CommandLine::Outcome::run: return std::nullopt;
        case CommandLine::Outcome::help: std::cout << cli.help(); return pb_host::exit_ok;
        case CommandLine::Outcome::version: std::cout << program << " " << version << "\n"; return pb_host::exit_ok;
        case CommandLine::Outcome::bad: break;
    }
    std::cerr << program << ": " << error << " (see --help)\n";
    return pb_host::exit_bad_input;
}

}  // namespace pb_cli
