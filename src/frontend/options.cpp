/*
 * Turns the command line into an Options value, or into one line saying why it was refused. The
 * parser walks the arguments once, storing each setting as soon as it has passed its checks, so a
 * repeated option ends with its last value. Two strict converters do the number work and accept a
 * text only when all of it is a number. What depends on several options together is settled after
 * the walk.
 */
#include "frontend/options.h"

#include <cmath>
#include <cstdlib>

namespace pb_frontend {

const char* usage_text() {
    return "usage: pitchburst [options]\n"
           "  --windowed             start in a window (default)\n"
           "  --fullscreen           start full screen (F11 toggles)\n"
           "  --size WxH             window size (default 1280x720)\n"
           "  --scene N              open the scene of build index N (default: scene 0, else the sample course)\n"
           "  --data-dir DIR         keep saved state in DIR (default: the player's data directory)\n"
           "  --offline              the services fail: no sign-in, no adverts\n"
           "  --volume V             master volume 0..1 (default 0.8)\n"
           "  --script FILE          feed a timed input script, as pitchburst-sim does\n"
           "  --screenshot FILE      save the frame shown at --after seconds as a PNG, then exit\n"
           "  --after SECONDS        when --screenshot takes its picture (default 0: the first frame)\n"
           "  --dt SECONDS           fixed frame time instead of the measured one (a screenshot run uses 1/60)\n"
           "  --fps                  show the frame time; print start-up and frame figures to stderr\n"
           "  --reminders            list the scheduled training reminders (of --data-dir) and exit\n"
           "  --version\n"
           "  --help\n";
}

namespace {

// The empty text is refused by hand: strtod would read it as 0 with `end` already on the
// terminator. "0.5x" fails because `end` stops at the x, and "inf", "nan" or "1e999" fail the
// finite test.
bool number(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// The range is checked while the value is still a long, so the narrowing to int loses nothing.
// Text too large for a long comes back as its limit and is refused as well.
bool integer(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != '\0' || v < -1000000 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Stops at the first bad argument; settings stored before it stay in `o`. Options not given keep
// whatever the caller put there.
bool parse_options(int argc, const char* const* argv, Options& o, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own `i`, so the value is not read again as an option. The next argument
        // is taken whatever it looks like.
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--windowed") o.fullscreen = false;
        else if (a == "--offline") o.offline = true;
        else if (a == "--fps") o.fps = true;
        else if (a == "--reminders") o.reminders = true;
        else if (a == "--size") {
            if (!value(v)) return fail("--size needs WxH");
            // "1280x720" splits at index 4 into "1280" and "720". "x720" and "1280x720x2" fail in
            // integer().
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !integer(v.substr(0, x), w) || !integer(v.substr(x + 1), h) || w < 160 ||
                h < 120 || w > 16384 || h > 16384)
                return fail("--size expects WxH, at least 160x120, e.g. 1280x720");
            o.width = w;
            o.height = h;
        } else if (a == "--scene") {
            int n = 0;
            if (!value(v) || !integer(v, n) || n < 0) return fail("--scene needs a build index");
            o.scene = n;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
            o.data_dir = v;
        } else if (a == "--volume") {
            double d = 0;
            if (!value(v) || !number(v, d) || d < 0 || d > 1) return fail("--volume needs a value from 0 to 1");
            o.volume = static_cast<float>(d);
        } else if (a == "--script") {
            if (!value(v) || v.empty()) return fail("--script needs a file");
            o.script = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file");
            o.screenshot = v;
        } else if (a == "--after") {
            double d = 0;
            if (!value(v) || !number(v, d) || d < 0 || d > 3600) return fail("--after needs seconds (0 to 3600)");
            o.after = d;
        } else if (a == "--dt") {
            double d = 0;
            if (!value(v) || !number(v, d) || !(d > 0) || d > 1) return fail("--dt must be above 0 and at most 1");
            o.fixed_dt = d;
        } else {
            return fail("unknown option " + a);
        }
    }
    // Done after the loop so that --dt counts whether it comes before or after --screenshot.
    if (o.screenshot && !o.fixed_dt) o.fixed_dt = 1.0 / 60.0;
    return true;
}

}  // namespace pb_frontend
