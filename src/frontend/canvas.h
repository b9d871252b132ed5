// 2D drawing in screen pixels (origin bottom-left): rounded rectangles and text, batched into one
// vertex buffer and one texture (the font atlas), drawn in runs of one kind of quad.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontend/font.h"
#include "frontend/text_block.h"
#include "platform/components.h"

namespace pb_frontend {

// What lifts a working button off the scene: a ring round it and a soft shadow dropped below it.
// None by default: clear colours (a colour on its own is opaque white).
struct ButtonFrame {
    pb::Color ring{0, 0, 0, 0};
    float ring_width = 0;
    pb::Color shadow{0, 0, 0, 0};
    float drop = 0;  // how far below the button the shadow lies
};

// How a text is set: its size in pixels, its colour, its alignment across the box, and whether it
// wraps to the box's width.
struct TextStyle {
    float px = 0;
    pb::Color color{};
    TextAlign align = TextAlign::center;
    bool wrap = true;
    std::size_t face = 0;  // the font's face: 0 body text, 1 the display face of titles
};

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
    // A rounded rectangle over its frame's ring and shadow: the pixels of the three drawn one over
    // another, in one pass.
    void button(const pb::Rect& r, pb::Color color, float radius, const ButtonFrame& frame);
    // Text in a box: aligned across it as the style says, centred vertically.
    void text(std::string_view text, const pb::Rect& box, const TextStyle& style);
    // Width of one line of text at that size.
    [[nodiscard]] float text_width(std::string_view text, float px);
    void end();

private:
    // Two triangles of the batch: corners on screen, the corners of the atlas part they show, and
    // the rounded box whose edge cuts them (a negative radius marks a glyph, which reads the atlas).
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
        pb::Color color;
        pb::Rect shape;
        float radius;
        const ButtonFrame* frame = nullptr;  // a button's (the atlas corners then hold its ring width and drop)
    };
    void quad(const Quad& q);
    void upload_atlas();

    // What a quad's pixels work out: its colour alone, a rounded box's edge, or a glyph's coverage.
    enum Kind { flat, rounded, glyph };
    struct Program {
        unsigned id = 0;
        int screen = -1, texel = -1, ring = -1, shadow = -1;
    };
    // Neighbouring quads of one kind (rounded ones with the same ring and shadow colours): one draw.
    struct Run {
        Kind kind;
        int first, count;  // vertices
        pb::Color ring{0, 0, 0, 0}, shadow{0, 0, 0, 0};
    };

    Font* font_ = nullptr;
    Program programs_[3];
    unsigned vao_ = 0, vbo_ = 0, texture_ = 0;
    int texture_rows_ = 0;  // of the atlas, in the driver's copy
    int width_ = 0, height_ = 0;
    std::vector<float> vertices_;
    std::vector<Run> runs_;
};

}  // namespace pb_frontend
