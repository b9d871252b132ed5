// 2D drawing in screen pixels (origin bottom-left): rounded rectangles and text, batched into one
// vertex buffer and one texture (the font atlas, with a white corner for solid shapes).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/font.h"
#include "platform/components.h"

namespace pb_frontend {

enum class TextAlign { left, center, right };

class Canvas {
public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Needs the GL context current and a loaded font.
    bool init(Font& font, std::string* error);

    void begin(int width, int height);
    // A rectangle with rounded corners; `fill` keeps only its left part (0..1), corners still
    // those of the whole.
    void rect(const pb::Rect& r, pb::Color color, float radius = 0, float fill = 1);
    // Text in a box: aligned horizontally, centred vertically, wrapped to the box width when `wrap`.
    void text(std::string_view text, const pb::Rect& box, float px, pb::Color color, TextAlign align,
              bool wrap = true);
    // Width of one line of text at that size.
    [[nodiscard]] float text_width(std::string_view text, float px);
    void end();

private:
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, pb::Color c,
              const pb::Rect& shape, float radius);
    void upload_atlas();

    Font* font_ = nullptr;
    unsigned program_ = 0, vao_ = 0, vbo_ = 0, texture_ = 0;
    int u_screen_ = -1, u_atlas_ = -1;
    int width_ = 0, height_ = 0;
    std::vector<float> vertices_;
};

}  // namespace pb_frontend
