#include "frontend/frame_renderer.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>

#include "frontend/gl.h"
#include "frontend/ui_draw.h"

namespace pb_frontend {

bool FrameRenderer::init(const std::string& font_path, std::string* error) {
    if (!font_.load(font_path, error)) return false;
    if (!scene_.init(error)) return false;
    return canvas_.init(font_, error);
}

void FrameRenderer::draw(const std::vector<std::unique_ptr<pb::GameObject>>& objects, const OverlayView& overlay,
                         const HudInfo& hud, int width, int height, float dt) {
    scene_.draw(objects, width, height, dt);
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    const float s = ui_scale(w, h);
    layout_ = layout_ui(objects, w, h);
    canvas_.begin(width, height);
    draw_ui(canvas_, layout_, s);
    draw_overlay(canvas_, overlay, w, h);
    float y = h - 24 * s;
    for (const std::string& line : hud.notices) {
        const float tw = std::min(w * 0.9f, canvas_.text_width(line, 20 * s) + 40 * s);
        const pb::Rect box{(w - tw) / 2, y - 44 * s, tw, 44 * s};
        canvas_.rect(box, {0.08f, 0.09f, 0.12f, 0.86f}, 12 * s);
        canvas_.text(line, box, 20 * s, {1, 0.93f, 0.75f, 1}, TextAlign::center);
        y -= 52 * s;
    }
    if (!hud.fps.empty()) {
        const float tw = canvas_.text_width(hud.fps, 16 * s) + 16 * s;
        const pb::Rect box{6 * s, h - 30 * s, tw, 24 * s};
        canvas_.rect(box, {0, 0, 0, 0.55f}, 6 * s);
        canvas_.text(hud.fps, box, 16 * s, {0.7f, 1, 0.7f, 1}, TextAlign::center, false);
    }
    canvas_.end();
}

std::vector<std::uint8_t> read_pixels(int width, int height) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    if (width <= 0 || height <= 0) return rgb;
    gl::glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl::glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // GL hands rows bottom first; images are stored top first.
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row),
                         rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y + 1) * row),
                         rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
    return rgb;
}

bool save_png(const std::filesystem::path& file, int width, int height, const std::vector<std::uint8_t>& rgb,
              std::string* error) {
    if (!stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3)) {
        if (error) *error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace pb_frontend
