/*
 * Opens and closes the game's SDL window with its OpenGL context, and prepares Mesa's software
 * renderer for machines without a GPU. Opening runs in a fixed order: raster thread count, context
 * attributes, window, context, GL entry points, swap interval. A step that fails after the window
 * exists undoes the earlier ones through close(), which the destructor also calls.
 */
#include "frontend/window.h"

#include <SDL.h>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <sched.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "frontend/gl.h"

namespace pb_frontend {

bool display_named() {
    // A variable that is set but empty counts as absent.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

std::thread warm_software_gl_driver() {
#if defined(__EMSCRIPTEN__)
    return {};  // the browser's WebGL is there with the page
#else
    const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    // Software rendering is assumed when the variable is set to something other than "0", or when
    // the first render node does not exist.
    const bool software = (forced && *forced && std::string(forced) != "0") ||
                          !std::filesystem::exists("/dev/dri/renderD128");
    if (!software) return {};
    std::vector<std::string> dirs;
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH"); env && *env) {
        std::string list = env;
        // Splits on colons and skips empty parts. "/a::/b" yields "/a" at 0, nothing at 3 and "/b"
        // at 4; start then becomes 7, past the size of 6, which ends the loop.
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t end = std::min(list.find(':', start), list.size());
            if (end > start) dirs.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    // Appended after the environment's directories, so those are tried first.
    for (const char* d : {"/usr/lib/x86_64-linux-gnu/dri", "/usr/lib/aarch64-linux-gnu/dri", "/usr/lib64/dri", "/usr/lib/dri"})
        dirs.emplace_back(d);
    for (const std::string& dir : dirs) {
        std::string path = dir + "/swrast_dri.so";
        std::error_code ec;
        // The error_code overload makes an unreadable directory count as not found instead of
        // throwing. The thread captures its own copy of the path, since the loop's string is gone
        // once this returns.
        if (std::filesystem::exists(path, ec))
            return std::thread([path] { dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL); });  // kept for the GL context
    }
    return {};
#endif
}

std::optional<int> software_raster_threads(const char* chosen, int usable_cpus) {
    if (chosen && *chosen) return std::nullopt;
    // 16 CPUs give 3, 2 give 2, and a count of 0 still gives 1.
    return std::clamp(usable_cpus, 1, most_raster_threads);
}

namespace {

int usable_cpus() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    // The affinity mask counts the CPUs this process may run on, which can be fewer than the
    // machine has. The fallback may report 0 when the number is unknown, hence the floor of 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
#endif
}

}  // namespace

std::string no_display_message(const std::string& detail) {
    return "pitchburst: no display found" + (detail.empty() ? std::string() : " (" + detail + ")") +
           "; run it under a virtual display with `xvfb-run -s \"-screen 0 1280x720x24\" pitchburst`, or without a "
           "window with `pitchburst-sim`";
}

GlWindow::~GlWindow() { close(); }

// On failure returns false with the reason in `error`, if given, and leaves no window or context
// behind.
bool GlWindow::open(const Config& c, std::string* error) {
    // Read by the software renderer when the context is made; a GPU driver ignores it.
    if (const auto n = software_raster_threads(std::getenv("LP_NUM_THREADS"), usable_cpus()))
        setenv("LP_NUM_THREADS", std::to_string(*n).c_str(), 0);
#if defined(__EMSCRIPTEN__)
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);  // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (c.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (c.hidden) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.width, c.height, flags);
    if (!window_) {
        if (error) *error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        // The message is built before close(), whose own SDL calls could replace the error text.
        if (error) *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        close();
        return false;
    }
    const char* missing = nullptr;
    // Entry points are looked up only now because the lookup needs a current context, which
    // SDL_GL_CreateContext has just made.
    if (!gl::load(&missing)) {
        if (error) *error = std::string("the OpenGL driver lacks ") + (missing ? missing : "an entry point");
        close();
        return false;
    }
#if defined(__EMSCRIPTEN__)
    vsync_ = true;  // the page's animation frames pace the frame loop; the interval is theirs
#else
    // Stays false when the driver refuses the interval, so a caller can tell that swap() will not
    // pace its frames.
    vsync_ = c.vsync && SDL_GL_SetSwapInterval(1) == 0;
    // Asked for explicitly, so the result does not hang on the default interval.
    if (!c.vsync) SDL_GL_SetSwapInterval(0);
#endif
    return true;
}

// The context goes before the window it was made for. Clearing both pointers makes a second call
// harmless, as when a failed open() is followed by the destructor.
void GlWindow::close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

// Drawable size is in pixels and window size in screen coordinates; on a high-DPI display the two
// differ, so pointer positions need scaling before they meet pixel rectangles.
void GlWindow::drawable_size(int* w, int* h) const { SDL_GL_GetDrawableSize(window_, w, h); }
void GlWindow::window_size(int* w, int* h) const { SDL_GetWindowSize(window_, w, h); }
void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

void GlWindow::toggle_fullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GlWindow::set_fullscreen(bool on) {
    // Does nothing without a window or when the mode already matches, so it can be called
    // repeatedly without a needless mode switch.
    if (window_ && fullscreen() != on) SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool GlWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

std::string GlWindow::renderer_name() const {
    // glGetString gives null when it fails, which must not reach the std::string constructor.
    const auto* s = reinterpret_cast<const char*>(gl::glGetString(GL_RENDERER));
    return s ? s : "?";
}

}  // namespace pb_frontend
