#include "frontend/app.h"

#include <SDL.h>
#include <stb_image_write.h>
#include <time.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>

#include "base/safe_files.h"
#include "host/exit_status.h"
#include "host/host.h"
#include "host/run_verdict.h"
#include "platform/log.h"
#include "engine/catalogue.h"
#include "engine/shown_text.h"
#include "platform/text.h"
#include "engine/engine.h"
#include "host/script.h"
#include "frontend/audio_out.h"
#include "frontend/focus_nav.h"
#include "frontend/frame_loop.h"
#include "frontend/frame_renderer.h"
#include "frontend/input_map.h"
#include "frontend/overlay.h"
#include "frontend/window.h"
#include "game/run/assist.h"
#include "services/local_services.h"

namespace pb_frontend {

double process_age_ms() {
#if defined(__EMSCRIPTEN__)
    return emscripten_get_now();  // since the page began to load
#endif
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    // After the command name: state is field 3; the start time is field 22.
    for (int i = 3; i <= 22 && fields >> f; ++i) {
        if (i == 22) {
            const double ticks = std::stod(f);
            timespec now{};
            clock_gettime(CLOCK_BOOTTIME, &now);
            const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
            return now_ms - ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

namespace {

using Clock = std::chrono::steady_clock;

double seconds_between(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string timestamp_name() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "pitchburst-%Y%m%d-%H%M%S.png", &tm);
    return buf;
}

// A PNG under `file`'s name, or with "-2", "-3"... before the extension when that is taken.
bool save_new_png(std::filesystem::path& file, int w, int h, const std::vector<std::uint8_t>& rgb, std::string* error) {
    std::string bytes;
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &bytes, w, h, 3, rgb.data(), w * 3)) {
        if (error) *error = "cannot encode " + file.string();
        return false;
    }
    const std::filesystem::path wanted = file;
    int fd = -1;
    for (int n = 1; n < 100 && fd < 0; ++n) {
        if (n > 1) file = wanted.parent_path() / (wanted.stem().string() + "-" + std::to_string(n) + wanted.extension().string());
        fd = pb_base::create_exclusive(file);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        if (error) *error = "cannot write " + file.string() + ": " + pb_base::write_cause(pb_base::errno_text(errno));
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    const int write_error = errno;
    ::close(fd);
    if (done != bytes.size()) {
        ::unlink(file.c_str());
        if (error) *error = "cannot write " + file.string() + ": " + pb_base::write_cause(pb_base::errno_text(write_error));
        return false;
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size() - 1), std::ceil(p * static_cast<double>(v.size())) - 1));
    return v[i];
}

GamepadMapper::Button pad_button(Uint8 b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return GamepadMapper::Button::a;
        case SDL_CONTROLLER_BUTTON_B: return GamepadMapper::Button::b;
        case SDL_CONTROLLER_BUTTON_START: return GamepadMapper::Button::start;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return GamepadMapper::Button::dpad_left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return GamepadMapper::Button::dpad_right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return GamepadMapper::Button::dpad_up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return GamepadMapper::Button::dpad_down;
        default: return GamepadMapper::Button::other;
    }
}

}  // namespace

class App {
public:
    explicit App(const WindowOptions& o) : opt_(o) {}
    ~App() {
        audio_.close();
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        renderer_.reset();  // GL objects go while the context is still there
        window_.close();
        SDL_Quit();
    }

    bool open(std::string* error, int* exit_code);
    void begin(const AppContext& context);
    bool frame();
    int finish();
    void keep_run_so_far() {
        if (host_) host_->write_so_far();
    }

private:
    void handle(const SDL_Event& e);
    void key_event(pb::Key key, bool down);
    void paste();
    bool focus_key(pb::Key key, bool down);
    [[nodiscard]] std::vector<UiItem> current_layout() const;
    void pointer_down(std::int64_t id, float x, float y);
    void pointer_up(std::int64_t id, float x, float y);
    void apply_pad(const PadOutput& out);
    void let_go_of_everything();
    void to_pixels(float wx, float wy, float* x, float* y) const;
    void collect_notices();
    void use_device(pb_host::InputDevice device);
    void show_prompts();
    bool take_screenshot(std::filesystem::path file, int w, int h, bool tell);
    void start_late_subsystems();
    void watch_outcome(bool scene_changed);
    void trim_heap_after_changes();
    void pace(Clock::time_point frame_start);
    void apply_settings();
    // The ghost, its split and the word that a best run is playing, for the frame about to be drawn.
    void race_info(HudInfo& hud) const;
    // The course of --course, played once it is made.
    void follow_asked_course();

    AppContext ctx_;
    WindowOptions opt_;
    pb_engine::Engine* engine_ = nullptr;            // set by run()
    pb_services::LocalServices* services_ = nullptr;
    std::optional<pb_host::Host> host_;                // set by run(): all input goes through it
    GlWindow window_;
    std::optional<FrameRenderer> renderer_;
    AudioOut audio_;
    PointerRouter router_;
    FocusNavigator focus_;
    std::vector<pb::Key> focus_keys_;  // Enter or Space held down on the focused button
    GamepadMapper mapper_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<std::int64_t, OverlayAction> overlay_pointers_;
    std::vector<pb::Key> held_keys_;
    std::map<pb::Key, pb::Key> delivered_;  // a held key -> the game key it arrived as
    pb::Settings* settings_ = nullptr;      // set by run()
    const pb_engine::Catalogue* catalogue_ = nullptr;  // the language in effect
    unsigned applied_settings_ = 0;         // the settings generation in effect
    pb_host::InputDevice device_ = pb_host::InputDevice::keyboard;  // where the last input came from
    std::uint64_t trimmed_loads_ = ~0ull;   // the scene loads counted at the last heap trim
    bool trimmed_sounds_ = false;

    struct Notice {
        std::string text;
        double until;
    };
    std::deque<Notice> notices_;
    std::size_t notices_seen_ = 0;

    bool running_ = true;
    int status_ = pb_host::exit_ok;
    bool first_frame_ = true;
    Clock::time_point last_{};
    double owed_ = 0;  // real seconds not yet stepped
    bool paused_audio_ = false;
    bool sounds_prepared_ = false;
    pb_host::RunWatch watch_;
    int watched_scene_ = -1;
    std::string told_outcome_;
    bool focused_ = true, minimised_ = false;
    bool want_screenshot_ = false;
    bool late_started_ = false;
    double clock_ = 0;            // real seconds of the run, suspended time included
    double suspended_total_ = 0;  // of which the game's frame loop waited for an overlay
    Clock::time_point deadline_{};
    bool vsync_trusted_ = false, vsync_checked_ = false;
    std::vector<double> frame_ms_, work_ms_;
    double last_work_ms_ = 0;
    std::string fps_text_;
    std::optional<Clock::time_point> course_play_time_;  // a made course loading, until it is drawn
    double fps_updated_ = -1;
    std::uint64_t shown_ = 0;  // signature of the frame on screen
    bool redraw_ = true;       // the window lost its contents (exposed, resized)
    std::size_t drawn_ = 0;
};

void App::to_pixels(float wx, float wy, float* x, float* y) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    window_.window_size(&ww, &wh);
    window_.drawable_size(&dw, &dh);
    *x = wx * static_cast<float>(dw) / static_cast<float>(std::max(1, ww));
    *y = static_cast<float>(dh) - wy * static_cast<float>(dh) / static_cast<float>(std::max(1, wh));
}

std::vector<UiItem> App::current_layout() const {
    int w = 0, h = 0;
    window_.drawable_size(&w, &h);
    return layout_ui(engine_->objects(), static_cast<float>(w), static_cast<float>(h));
}

// Arrows and the d-pad move the focus, Enter, Space and A press it, while the screen is a menu;
// in a running level these keys stay the run's.
bool App::focus_key(pb::Key key, bool down) {
    // A pad's A arrives as Space: it presses even while a field takes the keyboard's spaces.
    const bool press_key =
        key == pb::Key::enter ||
        (key == pb::Key::space && (device_ == pb_host::InputDevice::pad || FocusNavigator::space_presses(*engine_)));
    if (!down) {
        const auto held = std::find(focus_keys_.begin(), focus_keys_.end(), key);
        if (held == focus_keys_.end()) return false;
        focus_keys_.erase(held);
        if (focus_keys_.empty()) focus_.press(*host_, *engine_, false, current_layout());
        return true;
    }
    if (!FocusNavigator::menu_keys(*engine_)) return false;
    switch (key) {
        case pb::Key::up: return focus_.move(NavMove::up, current_layout());
        case pb::Key::down: return focus_.move(NavMove::down, current_layout());
        case pb::Key::left: return focus_.move(NavMove::left, current_layout());
        case pb::Key::right: return focus_.move(NavMove::right, current_layout());
        default: break;
    }
    if (!press_key) return false;
    if (!focus_keys_.empty()) {  // the other of Enter and Space while one already holds the button
        focus_keys_.push_back(key);
        return true;
    }
    if (!focus_.press(*host_, *engine_, true, current_layout())) return false;
    focus_keys_.push_back(key);
    return true;
}

void App::paste() {
    if (!SDL_HasClipboardText()) return;
    char* text = SDL_GetClipboardText();
    if (!text) return;
    host_->text(text);
    SDL_free(text);
}

void App::key_event(pb::Key key, bool down) {
    // A best run playing back takes no input; Escape (a pad's Start, B) stops it.
    if (host_->watching() && down) {
        if (key == pb::Key::escape || key == pb::Key::b) host_->stop_watching();
        return;
    }
    const bool is_held = std::find(held_keys_.begin(), held_keys_.end(), key) != held_keys_.end();
    if (!down) {
        if (focus_key(key, false)) return;
        if (!is_held) return;
        held_keys_.erase(std::find(held_keys_.begin(), held_keys_.end(), key));
        const auto sent = delivered_.find(key);
        host_->key(sent == delivered_.end() ? key : sent->second, false);
        if (sent != delivered_.end()) delivered_.erase(sent);
        return;
    }
    // The settings panel waits for a key to bind: this one is it, and goes nowhere else.
    if (settings_->capturing() && !is_held) {
        settings_->bind_captured(key);
        return;
    }
    int w = 0, h = 0;
    window_.drawable_size(&w, &h);
    const OverlayView overlay = describe_overlay(*services_, static_cast<float>(w), static_cast<float>(h));
    if (overlay.suspends_game()) {
        // Escape (and a pad's Start or B) is the phone's back button: it closes what covers the game.
        if (key == pb::Key::escape || key == pb::Key::b) {
            if (overlay.fullscreen) {
                if (overlay.fullscreen->close.enabled) apply_overlay_action(*services_, OverlayAction::close_fullscreen);
            } else {
                apply_overlay_action(*services_, OverlayAction::close_games);
            }
        }
        return;
    }
    if (is_held) return;
    if (focus_key(key, true)) return;
    held_keys_.push_back(key);
    const pb::Key game_key = bound_key(settings_->values().keys, key);
    delivered_[key] = game_key;
    host_->key(game_key, true);
}

void App::pointer_down(std::int64_t id, float x, float y) {
    int w = 0, h = 0;
    window_.drawable_size(&w, &h);
    const OverlayView overlay = describe_overlay(*services_, static_cast<float>(w), static_cast<float>(h));
    const OverlayAction action = overlay_hit(overlay, x, y);
    if (action != OverlayAction::none) {
        overlay_pointers_[id] = action;
        return;
    }
    if (host_->watching()) return;
    focus_.hide();
    router_.down(*host_, *engine_, id, layout_ui(engine_->objects(), static_cast<float>(w), static_cast<float>(h)), x, y);
}

void App::pointer_up(std::int64_t id, float x, float y) {
    if (auto it = overlay_pointers_.find(id); it != overlay_pointers_.end()) {
        const OverlayAction pressed = it->second;
        overlay_pointers_.erase(it);
        int w = 0, h = 0;
        window_.drawable_size(&w, &h);
        // A close takes effect when the pointer lets go on the same button.
        if (pressed != OverlayAction::absorb &&
            overlay_hit(describe_overlay(*services_, static_cast<float>(w), static_cast<float>(h)), x, y) == pressed)
            apply_overlay_action(*services_, pressed);
        return;
    }
    router_.up(*host_, *engine_, id);
}

void App::apply_pad(const PadOutput& out) {
    for (const PadOutput::KeyChange& k : out.keys) key_event(k.key, k.down);
    if (out.vertical) host_->set_axis("Vertical", *out.vertical);
}

void App::let_go_of_everything() {
    router_.release_all(*host_, *engine_);
    overlay_pointers_.clear();
    while (!held_keys_.empty()) key_event(held_keys_.back(), false);
    if (!focus_keys_.empty()) {
        focus_keys_.clear();
        focus_.press(*host_, *engine_, false, current_layout());
    }
    apply_pad(mapper_.disconnect());
}

void App::handle(const SDL_Event& e) {
#if defined(__EMSCRIPTEN__)
    if (!late_started_ && (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_FINGERDOWN))
        start_late_subsystems();  // the first touch or key lets the page's sound start
#endif
    switch (e.type) {
        case SDL_QUIT: running_ = false; break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    focused_ = false;
                    let_go_of_everything();
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    minimised_ = true;
                    let_go_of_everything();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN: minimised_ = false; break;
                case SDL_WINDOWEVENT_CLOSE: running_ = false; break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SIZE_CHANGED: redraw_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.repeat) break;
            if (down && e.key.keysym.sym == SDLK_F11) {
                pb::SettingsValues v = settings_->values();
                v.fullscreen = !v.fullscreen;
                settings_->change(v);
                break;
            }
            if (down && e.key.keysym.sym == SDLK_F12) {
                want_screenshot_ = true;
                break;
            }
            // The clipboard's text goes in as if typed; the V goes nowhere.
            if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                if (down && !host_->watching()) paste();
                break;
            }
            if (e.key.keysym.sym == SDLK_TAB) {
                if (down && FocusNavigator::menu_keys(*engine_))
                    focus_.move((e.key.keysym.mod & KMOD_SHIFT) ? NavMove::previous : NavMove::next, current_layout());
                break;
            }
            if (auto key = key_for_keycode(e.key.keysym.sym)) {
                if (down) use_device(pb_host::InputDevice::keyboard);
                key_event(*key, down);
            }
            break;
        }
        case SDL_TEXTINPUT:
            if (!host_->watching()) host_->text(e.text.text);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            float x = 0, y = 0;
            to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y), &x, &y);
            if (e.type == SDL_MOUSEBUTTONDOWN) pointer_down(-1, x, y);
            else pointer_up(-1, x, y);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            int w = 0, h = 0;
            window_.drawable_size(&w, &h);
            const float x = e.tfinger.x * static_cast<float>(w), y = (1 - e.tfinger.y) * static_cast<float>(h);
            // Finger ids are small non-negative numbers per touch device; keep them apart from the mouse.
            const std::int64_t id = (static_cast<std::int64_t>(e.tfinger.touchId & 0xffff) << 32) ^ e.tfinger.fingerId;
            if (e.type == SDL_FINGERDOWN) pointer_down(id & 0x7fffffffffffffff, x, y);
            else pointer_up(id & 0x7fffffffffffffff, x, y);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                apply_pad(mapper_.disconnect());
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const float v = static_cast<float>(e.caxis.value) / 32767.0f;
            if (std::fabs(v) > GamepadMapper::dead_zone) use_device(pb_host::InputDevice::pad);
            const auto axis = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX   ? GamepadMapper::Axis::left_x
                              : e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY ? GamepadMapper::Axis::left_y
                                                                          : GamepadMapper::Axis::other;
            apply_pad(mapper_.axis(axis, v));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (e.type == SDL_CONTROLLERBUTTONDOWN) use_device(pb_host::InputDevice::pad);
            apply_pad(mapper_.button(pad_button(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        default: break;
    }
}

void App::collect_notices() {
    const auto& all = engine_->notices();
    for (; notices_seen_ < all.size(); ++notices_seen_) notices_.push_back({all[notices_seen_], clock_ + 5.0});
    while (!notices_.empty() && notices_.front().until <= clock_) notices_.pop_front();
    while (notices_.size() > 3) notices_.pop_front();
}

bool App::take_screenshot(std::filesystem::path file, int w, int h, bool tell) {
    std::string error;
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // F12's pictures get names of their own, in a folder others may write to: each is a new file,
    // never one that is there already, nor written through a link. --screenshot writes the file named.
    if (tell ? save_new_png(file, w, h, read_pixels(w, h), &error) : save_png(file, w, h, read_pixels(w, h), &error)) {
        if (tell) engine_->post_notice(pb::player_text_with("Screenshot saved: {0}", {file.filename().string()}));  // the folder is in --help
    } else {
        if (tell) engine_->post_notice(pb::player_text_with("Screenshot failed: {0}", {error}));
        else std::cerr << "pitchburst: " << error << "\n";
        return false;
    }
    return true;
}

// Audio and gamepads come up after the first frame is on screen: the player sees the game sooner
// and events meanwhile wait in the audio queue.
void App::start_late_subsystems() {
    late_started_ = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        std::string why;
        applied_settings_ = 0;  // the new device takes the volumes at the next frame
        if (!audio_.open(static_cast<float>(settings_->values().master_volume) / 100.0f, &why)) std::cerr << "pitchburst: no audio device (" << why << "); running silent\n";
    } else {
        std::cerr << "pitchburst: no audio (" << SDL_GetError() << "); running silent\n";
    }
    if (!opt_.screenshot) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Loading a scene (its files parsed, the objects of the one before freed) and making the sounds
// leave megabytes of freed heap that the allocator keeps resident; handing them back once after
// each costs about a millisecond.
void App::trim_heap_after_changes() {
    const bool sounds = audio_.sounds_ready();
    if (engine_->loads() == trimmed_loads_ && sounds == trimmed_sounds_) return;
    trimmed_loads_ = engine_->loads();
    trimmed_sounds_ = sounds;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// Applies what the settings hold whenever they changed: volumes, full screen, the catalogue; the
// key bindings are read as each key arrives.
void App::apply_settings() {
    if (settings_->generation() == applied_settings_) return;
    applied_settings_ = settings_->generation();
    const pb::SettingsValues& v = settings_->values();
    audio_.set_volumes(static_cast<float>(v.master_volume) / 100.0f, v.music, static_cast<float>(v.effects_volume) / 100.0f);
    window_.set_fullscreen(v.fullscreen);
    catalogue_ = ctx_.game->catalogues.find(settings_->language());
    renderer_->set_catalogue(catalogue_);
    show_prompts();
}

// The keys the texts name follow the device the player last used: the pad's buttons once it is
// moved, the keyboard's keys again at the next key.
void App::use_device(pb_host::InputDevice device) {
    if (device == device_) return;
    device_ = device;
    show_prompts();
}

void App::show_prompts() {
    renderer_->set_key_prompts(
        pb_host::key_prompts(settings_->values(), device_, ctx_.game->catalogues.find(settings_->language())));
}

void App::race_info(HudInfo& hud) const {
    if (host_->watching()) {
        hud.watching = pb_engine::shown_text(catalogue_, pb::player_text("En iyi koşun oynuyor · durdurmak için Esc"));
        return;
    }
    const pb_host::GhostRace* race = host_->ghost();
    if (!race) return;
    const double t = host_->scene_time();
    if (const auto at = race->ghost().position_at(t)) hud.ghost = GhostFrame{*at, 0.5f};
    // Each split stays up for three seconds of the run.
    if (race->splits().empty() || t - race->splits().back().at > 3.0) return;
    const double delta = race->splits().back().delta;
    char number[32];
    std::snprintf(number, sizeof number, "%s%.1f", delta < 0 ? "\u2212" : "+", std::fabs(delta));
    hud.split = pb_engine::shown_text(catalogue_, pb::player_text_with("{0} sn", {number}));
    hud.split_ahead = delta < 0;
}

void App::pace(Clock::time_point frame_start) {
    if (opt_.screenshot || opt_.unpaced) return;  // a picture run goes as fast as it can
    const double period = 1.0 / 60.0;
    const auto now = Clock::now();
    // A swap interval the driver accepted may still not block (software drivers): trust it only
    // once frames have been seen to take about a refresh period.
    if (window_.vsync() && !vsync_checked_) {
        if (frame_ms_.size() < 30) return;  // unthrottled for now, to see whether the swap waits
        const double mean = std::accumulate(frame_ms_.begin(), frame_ms_.end(), 0.0) / 30.0;
        vsync_trusted_ = mean > 0.85 * period * 1000.0;
        vsync_checked_ = true;
    }
    if (vsync_trusted_) return;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period));
    if (deadline_ == Clock::time_point{} || now > deadline_ + step) deadline_ = frame_start;
    deadline_ += step;
    if (deadline_ > now) std::this_thread::sleep_until(deadline_);
}

bool App::open(std::string* error, int* exit_code) {
    auto fail = [&](const std::string& why, int code) {
        *error = why;
        *exit_code = code;
        return false;
    };
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
#if defined(__EMSCRIPTEN__)
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(std::string("pitchburst: ") + SDL_GetError(), 3);
#else
    // Only the displays the environment names: no probing of others (which prints its own
    // complaints) and no silent fallback to a driver that shows nothing.
    if (const char* wanted = std::getenv("SDL_VIDEODRIVER"); !(wanted && *wanted)) {
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        const char* x11 = std::getenv("DISPLAY");
        const bool has_wayland = wayland && *wayland, has_x11 = x11 && *x11;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, has_wayland ? (has_x11 ? "wayland,x11" : "wayland") : "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return fail(no_display_message(SDL_GetError()), 3);
    // When the named display cannot be reached SDL falls back to a driver that shows nothing;
    // unless the player asked for it, that is no display.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy") && !(wanted && *wanted))
        return fail(no_display_message(std::string("cannot connect to the display named in the environment")), 3);
#endif
    GlWindow::Config config;
    config.width = opt_.width;
    config.height = opt_.height;
    config.fullscreen = opt_.fullscreen.value_or(false);
    std::string why;
    if (!window_.open(config, &why)) return fail("pitchburst: " + why, 3);
    renderer_.emplace();
    if (!renderer_->init(default_font_path, &why)) return fail("pitchburst: " + why, 3);
    return true;
}

void App::begin(const AppContext& context) {
    ctx_ = context;
    engine_ = context.game->engine.get();
    services_ = context.game->services.get();
    settings_ = &engine_->settings();
    if (!ctx_.start_notice.empty()) notices_.push_back({ctx_.start_notice, 6.0});
    notices_seen_ = 0;

    // The world goes by whole fixed frames, so the run replays exactly; the services see every
    // second of real time, also while the frame loop waits for an overlay.
    pb_host::Host::Hooks hooks;
    hooks.waiting = [this](double dt) {
        int w = 0, h = 0;
        window_.drawable_size(&w, &h);
        const bool suspended =
            describe_overlay(*services_, static_cast<float>(w), static_cast<float>(h)).suspends_game();
        if (suspended) {
            suspended_total_ += std::min(dt, 0.25);
            services_->pump(engine_->real_time() + suspended_total_);
        }
        return suspended;
    };
    hooks.pump = [this] { services_->pump(engine_->real_time() + suspended_total_); };
    host_.emplace(*ctx_.game, ctx_.step, std::move(hooks));
    if (ctx_.input) host_->play(std::move(*ctx_.input));
    if (ctx_.course) ctx_.game->courses->request(*ctx_.course);
    if (ctx_.record) host_->record_to(*ctx_.record);
    if (ctx_.last_runs_dir) {
        host_->keep_last_runs(*ctx_.last_runs_dir);
        host_->keep_best_runs(*ctx_.last_runs_dir);
    }
    watched_scene_ = engine_->scene_index();
    last_ = Clock::now();
}

// One turn of the frame loop: input, the frames owed to the clock, sound, and the picture when it
// changed. The desktop calls it in a loop and paces it; the browser calls it once per animation frame.
bool App::frame() {
    if (!running_) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    if (!running_) return false;
    const bool interactive = !opt_.screenshot;
#if defined(__EMSCRIPTEN__)
    // The frame after the first: the first screen is up, the player has not touched it yet.
    if (!first_frame_ && !late_started_ && !sounds_prepared_) {
        sounds_prepared_ = true;
        audio_.prepare(48000);  // most devices' rate; another one makes them again when it opens
    }
    // A hidden page gets no animation frames; one that lost the focus keeps playing, as a page does.
    if (interactive && minimised_) {
        audio_.pause(true);
        paused_audio_ = true;
        last_ = Clock::now();
        return true;
    }
    if (paused_audio_) {
        audio_.pause(false);
        paused_audio_ = false;
    }
#else
    if (interactive && (minimised_ || !focused_)) {
        // A phone pauses an app in the background: wait for the window instead of spinning.
        audio_.pause(true);
        while (running_ && (minimised_ || !focused_) && SDL_WaitEvent(&e)) handle(e);
        audio_.pause(false);
        last_ = Clock::now();
        deadline_ = {};
        return running_;
    }
#endif
    if (ctx_.before_frame && !ctx_.before_frame(*host_, last_work_ms_)) return false;

    const auto frame_start = Clock::now();
    // --dt steps once per frame shown; otherwise the frames owed to the clock are stepped,
    // none replayed after a stall.
    int steps = 1;
    double dt = ctx_.step;
    if (!opt_.fixed_dt) {
        dt = first_frame_ ? ctx_.step : seconds_between(last_, frame_start);
        // The assist slows the pace of the frames, never their length: a run replays alike.
        const double pace = destek::acik() ? destek::hiz : 1.0;
        owed_ = std::min(owed_ + dt * pace, static_cast<double>(pb_engine::Engine::max_frame_seconds));
        steps = static_cast<int>(std::floor(owed_ / ctx_.step + 1e-6));
        owed_ = std::max(0.0, owed_ - steps * ctx_.step);
    }
    last_ = frame_start;
    clock_ += dt;

    follow_asked_course();
    float stepped = 0;  // scaled seconds the world moved on
    bool suspended = false;
    for (int i = 0; i < steps; ++i) {
        const pb_host::FrameResult r = host_->frame();
        if (r.ran) stepped += engine_->frame_time();
        else if (!r.script_ended) suspended = true;
        if (r.ran) watch_outcome(r.scene_changed);
        if (r.quit) break;
    }
    apply_settings();
    audio_.submit(engine_->audio_events());
    collect_notices();
    if (engine_->quit_requested()) return false;

    int w = 0, h = 0;
    window_.drawable_size(&w, &h);
    const OverlayView overlay = describe_overlay(*services_, static_cast<float>(w), static_cast<float>(h));
    HudInfo hud;
    for (const Notice& n : notices_) hud.notices.push_back(n.text);
    race_info(hud);
    {
        const std::vector<UiItem> layout = current_layout();
        focus_.refresh(layout);
        hud.focus = focus_.focus_rect(layout);
    }
    if (opt_.fps) {
        if (clock_ - fps_updated_ >= 0.5 && !frame_ms_.empty()) {
            const std::size_t n = std::min<std::size_t>(frame_ms_.size(), 30);
            const auto last_n = [n](const std::vector<double>& v) {
                return std::accumulate(v.end() - static_cast<std::ptrdiff_t>(n), v.end(), 0.0) / static_cast<double>(n);
            };
            const double mean = last_n(frame_ms_), work = last_n(work_ms_);
            char buf[96];
            std::snprintf(buf, sizeof buf, "%.1f ms  %.0f fps  (busy %.1f ms)", mean, mean > 0 ? 1000.0 / mean : 0.0, work);
            fps_text_ = buf;
            fps_updated_ = clock_;
        }
        hud.fps = fps_text_.empty() ? "-" : fps_text_;
    }
    // An unchanged world keeps the frame on screen: idling costs next to nothing.
    const std::uint64_t signature = renderer_->signature(*engine_, overlay, hud, w, h);
    const bool draw = first_frame_ || opt_.screenshot || want_screenshot_ || redraw_ || signature != shown_;
    if (draw) {
        renderer_->draw(*engine_, overlay, hud, w, h, suspended ? 0.0f : stepped);
        shown_ = signature;
        redraw_ = false;
    }

    if (opt_.screenshot && clock_ + 1e-9 >= opt_.after) {
        if (!take_screenshot(*opt_.screenshot, w, h, false)) status_ = pb_host::exit_failed;
        return false;
    }
    if (want_screenshot_) {
        want_screenshot_ = false;
        take_screenshot(ctx_.screenshot_dir / timestamp_name(), w, h, true);
    }
    if (draw) {
        window_.swap();
        ++drawn_;
    }
    if (const auto asked = ctx_.game->courses->take_play_time()) course_play_time_ = asked;
    if (course_play_time_ && draw && engine_->scene_index() == pb::made_course_scene) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Made course %llu on screen %.0f ms after it was asked to play",
                      static_cast<unsigned long long>(ctx_.game->courses->playing()),
                      seconds_between(*course_play_time_, Clock::now()) * 1000.0);
        pb::debug_log(buf);
        course_play_time_.reset();
    }
    const auto frame_end = Clock::now();
    trim_heap_after_changes();
    if (first_frame_) {
        first_frame_ = false;
        if (opt_.fps)
            std::fprintf(stderr, "first frame after %.0f ms (%s)\n", process_age_ms(), window_.renderer_name().c_str());
#if defined(__EMSCRIPTEN__)
        // The browser lets sound start only after a touch or a key: the audio waits for the first.
        if (!opt_.screenshot) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
#else
        start_late_subsystems();
#endif
    }
    // Kept for the readout and the vsync check only, so a long game does not grow them.
    const bool keep = opt_.fps || frame_ms_.size() < 60;
    last_work_ms_ = seconds_between(frame_start, frame_end) * 1000.0;
    if (keep) work_ms_.push_back(last_work_ms_);
    pace(frame_start);
    if (keep) frame_ms_.push_back(seconds_between(frame_start, Clock::now()) * 1000.0);
    return running_;
}

void App::follow_asked_course() {
    if (!ctx_.course) return;
    pb::Courses& courses = *ctx_.game->courses;
    const pb::CourseStatus status = courses.status(*ctx_.course);
    if (status.readiness == pb::CourseReadiness::making) return;
    if (status.readiness == pb::CourseReadiness::ready) courses.play(*ctx_.course);
    else engine_->post_notice("The course of seed " + std::to_string(*ctx_.course) + " could not be made: " + status.why);
    ctx_.course.reset();
}

// The window's log says how each level ended, in the runner's words, once it is decided.
void App::watch_outcome(bool scene_changed) {
    if (scene_changed) {  // the new scene's objects have not started yet: watched from its first frame
        watch_ = pb_host::RunWatch();
        watched_scene_ = engine_->scene_index();
        told_outcome_.clear();
        return;
    }
    watch_.after_frame(*engine_);
    std::string verdict = watch_.verdict(*engine_, watched_scene_);
    if (verdict.rfind("still running", 0) == 0 || verdict.rfind("stopped", 0) == 0 || verdict.rfind("left", 0) == 0) return;
    if (verdict == told_outcome_) return;
    pb::debug_log("run: " + verdict + " in scene " + std::to_string(watched_scene_) + " (" + engine_->scene_name() + ")");
    told_outcome_ = std::move(verdict);
}

int App::finish() {
    std::vector<std::string> unwritten;
    if (!host_->finish(&unwritten)) {
        for (const std::string& line : unwritten) std::cerr << "pitchburst: " << line << "\n";
        if (ctx_.record) status_ = pb_host::exit_failed;
    }
    engine_->shut_down();
    if (opt_.fps && !frame_ms_.empty()) {
        std::fprintf(stderr, "frames: %zu (%zu drawn); frame time median %.2f ms, p99 %.2f ms; work median %.2f ms, p99 %.2f ms\n",
                     frame_ms_.size(), drawn_, percentile(frame_ms_, 0.5), percentile(frame_ms_, 0.99), percentile(work_ms_, 0.5),
                     percentile(work_ms_, 0.99));
    }
    return status_;
}

GameWindow::GameWindow(const WindowOptions& options) : app_(std::make_unique<App>(options)) {}
GameWindow::~GameWindow() = default;
bool GameWindow::open(std::string* error, int* exit_code) { return app_->open(error, exit_code); }
void GameWindow::begin(const AppContext& context) { app_->begin(context); }
bool GameWindow::frame() { return app_->frame(); }
int GameWindow::finish() { return app_->finish(); }
void GameWindow::keep_run_so_far() { app_->keep_run_so_far(); }
int GameWindow::run(const AppContext& context) {
    int status = pb_host::exit_ok;
    start(context, [&status](int code) { status = code; });
    return status;
}
void GameWindow::start(const AppContext& context, std::function<void(int)> done) {
    app_->begin(context);
    App* app = app_.get();
    run_frame_loop([app] { return app->frame(); }, [app, done = std::move(done)] { done(app->finish()); });
}

}  // namespace pb_frontend
