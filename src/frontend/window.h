// An SDL window with an OpenGL 3.3 core context.
#pragma once

#include <optional>
#include <string>
#include <thread>

struct SDL_Window;

namespace pb_frontend {

// Whether the environment names an X11 or Wayland display to open a window on.
[[nodiscard]] bool display_named();

// Where no GPU is there to render, Mesa's software driver (and the compiler it links) takes tens
// of milliseconds to load when the first window opens. This starts loading it on a thread, to run
// alongside the rest of start-up (the window's own load of it simply waits); join the thread at any
// time after. Returns an empty
// thread when a GPU driver will be used or the driver is not found.
[[nodiscard]] std::thread warm_software_gl_driver();

// Mesa's software renderer starts one raster thread per CPU. A frame of this game is light, and on
// a many-core machine the threads' hand-offs cost more CPU than they save time: unless the player
// chose a count (`chosen`, the value of LP_NUM_THREADS), it gets one thread per CPU the game may run
// on, at most `most_raster_threads`. Nothing when the choice is the player's.
constexpr int most_raster_threads = 3;
[[nodiscard]] std::optional<int> software_raster_threads(const char* chosen, int usable_cpus);

// The one line said when there is no display to draw on.
[[nodiscard]] std::string no_display_message(const std::string& detail);

class GlWindow {
public:
    struct Config {
        std::string title = "Pitchburst";
        int width = 1280, height = 720;
        bool fullscreen = false;
        bool hidden = false;
        bool vsync = true;
    };

    GlWindow() = default;
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    // SDL's video subsystem must be up. Loads the GL entry points.
    bool open(const Config& config, std::string* error);
    void close();

    [[nodiscard]] SDL_Window* sdl() const { return window_; }
    void drawable_size(int* w, int* h) const;
    void window_size(int* w, int* h) const;
    void swap();
    // Whether the driver accepted a swap interval of 1.
    [[nodiscard]] bool vsync() const { return vsync_; }
    void toggle_fullscreen();
    void set_fullscreen(bool on);
    [[nodiscard]] bool fullscreen() const;
    [[nodiscard]] std::string renderer_name() const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

}  // namespace pb_frontend
