// One whole frame on screen: the 3D view, the scene's UI, the services' overlay, notices and the
// frame-time readout. The window, the screenshot tool and the tests all draw through this.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "host/key_prompts.h"
#include "frontend/canvas.h"
#include "frontend/font.h"
#include "frontend/ghost_view.h"
#include "frontend/overlay.h"
#include "frontend/scene_renderer.h"
#include "frontend/ui_layout.h"

namespace pb_frontend {

inline constexpr const char* default_font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// The titles' display face, from Debian's fonts-bebas-neue.
inline constexpr const char* display_font_path = "/usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf";

struct HudInfo {
    std::vector<std::string> notices;  // newest last
    std::string fps;                   // empty: hidden
    std::optional<pb::Rect> focus;     // the keyboard and pad focus, drawn as a ring
    // The best run's ghost: where to draw it, and the split at the last mark passed (empty: none),
    // ahead of the ghost or behind it.
    std::optional<GhostFrame> ghost;
    std::string split;
    bool split_ahead = false;
    std::string watching;  // while a best run plays back: what says so (empty: none)
};

class FrameRenderer {
public:
    FrameRenderer() = default;
    // Needs the GL context current; loads the font and builds the shaders.
    bool init(const std::string& font_path, std::string* error);
    void draw(const pb_engine::WorldView& world, const OverlayView& overlay, const HudInfo& hud, int width,
              int height, float dt);
    [[nodiscard]] const SceneRenderer& scene() const { return scene_; }
    // A digest of everything a draw would show: equal digests draw equal frames, so the window
    // can keep the frame it has instead of drawing it again.
    [[nodiscard]] std::uint64_t signature(const pb_engine::WorldView& world, const OverlayView& overlay,
                                          const HudInfo& hud, int width, int height) const;
    [[nodiscard]] const std::vector<UiItem>& last_layout() const { return layout_; }
    // The catalogue the scene's texts are shown through; none: as the scenes have them.
    void set_catalogue(const pb_engine::Catalogue* catalogue) { catalogue_ = catalogue; }
    // What the keys that texts name are called now.
    void set_key_prompts(pb_host::KeyPrompts prompts) { prompts_ = std::move(prompts); }

private:
    // After the 3D view and the scene's UI, in this order: the focus ring, the services' overlay
    // and the notes.
    void draw_focus_ring(const pb::Rect& focus, float scale);
    void draw_notes(const HudInfo& hud, const OverlayView& overlay, float width, float height);
    // Under the countdown: the split against the ghost, or the word that a best run is playing.
    void draw_race_line(const HudInfo& hud, float width, float height, float scale);

    Font font_;
    Canvas canvas_;
    SceneRenderer scene_;
    GhostView ghost_;
    std::vector<UiItem> layout_;
    const pb_engine::Catalogue* catalogue_ = nullptr;
    pb_host::KeyPrompts prompts_ = pb_host::key_prompts({}, pb_host::InputDevice::keyboard, nullptr);
    mutable std::uint64_t particle_frames_ = 0;
    // Where each drawn body was when the digest last looked (the digest's own rounding), in the
    // order of the world's objects.
    struct BodyPose {
        std::uint32_t id = 0;
        std::array<std::int64_t, 7> fine{};
    };
    mutable std::vector<BodyPose> bodies_;
    [[nodiscard]] bool a_body_moved(const pb_engine::WorldView& world) const;
};

// The current read framebuffer as RGB rows, top row first.
[[nodiscard]] std::vector<std::uint8_t> read_pixels(int width, int height);
bool save_png(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* error);

}  // namespace pb_frontend
