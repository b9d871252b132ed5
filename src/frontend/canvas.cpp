#include "frontend/canvas.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "frontend/gl.h"
#include "frontend/gl_util.h"

namespace pb_frontend {

using namespace gl;

namespace {

constexpr int floats_per_vertex = 13;  // pos 2, uv 2, colour 4, shape 4, radius 1

const char* vertex_source = R"(
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in float a_radius;
uniform vec2 u_screen;
out vec4 v_color;
#if defined(GLYPH)
uniform vec2 u_texel;  // the atlas texture's texel size: its height grows as the glyphs need
out vec2 v_uv;
#elif defined(ROUNDED)
out vec4 v_shape;
out float v_radius;
out vec2 v_frame;  // a button's ring width and how far its shadow drops
#endif
void main() {
    v_color = a_color;
#if defined(GLYPH)
    v_uv = a_uv * u_texel;
#elif defined(ROUNDED)
    v_shape = a_shape;
    v_radius = a_radius;
    v_frame = a_uv;
#endif
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Three programs, one per kind of quad: a software rasteriser runs both sides of a branch at every
// pixel, so only a glyph reads the atlas and only a rounded box works out its edge. The shape is
// the point's offset from the rectangle's centre and the half size: a rounded box's signed distance
// gives the corners a smooth one-pixel edge.
// A rounded box may be a button over its ring and drop shadow (a plain box has both clear): the
// three are laid over one another at each pixel, as blending them in turn would, in one pass.
// Three blends cost llvmpipe three reads and writes of every pixel, and the ring and the shadow
// lie mostly under the fill; one program for both kinds of box keeps its compiled code once.
const char* fragment_source = R"(
in vec4 v_color;
#if defined(GLYPH)
in vec2 v_uv;
uniform sampler2D u_atlas;
#elif defined(ROUNDED)
in vec4 v_shape;
in float v_radius;
in vec2 v_frame;
uniform vec4 u_ring;
uniform vec4 u_shadow;
float coverage(vec2 p, vec2 half_size, float radius) {
    vec2 q = abs(p) - half_size + vec2(radius);
    float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - radius;
    return clamp(0.5 - d, 0.0, 1.0);
}
#endif
out vec4 o_color;
void main() {
    vec4 c = v_color;
#if defined(GLYPH)
    c.a *= texture(u_atlas, v_uv).r;
#elif defined(ROUNDED)
    float shadow = u_shadow.a * coverage(v_shape.xy + vec2(0.0, v_frame.y), v_shape.zw, v_radius);
    float ring = u_ring.a * coverage(v_shape.xy, v_shape.zw + vec2(v_frame.x), v_radius + v_frame.x);
    float fill = c.a * coverage(v_shape.xy, v_shape.zw, v_radius);
    // Premultiplied, each over the one before; divided out for the one blend over the scene.
    vec3 rgb = u_shadow.rgb * shadow;
    float a = shadow;
    rgb = u_ring.rgb * ring + rgb * (1.0 - ring);
    a = ring + a * (1.0 - ring);
    rgb = c.rgb * fill + rgb * (1.0 - fill);
    a = fill + a * (1.0 - fill);
    c = vec4(a > 0.0 ? rgb / a : vec3(0.0), a);
#endif
    o_color = c;
}
)";

// The program of each Kind.
constexpr const char* kind_defines[] = {"", "ROUNDED", "GLYPH"};

// A plain rounded box: no ring, no shadow.
constexpr ButtonFrame no_frame{};

}  // namespace

Canvas::~Canvas() {
    if (!glDeleteProgram) return;
    for (const Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Canvas::init(Font& font, std::string* error) {
    font_ = &font;
    for (std::size_t k = 0; k < std::size(programs_); ++k) {
        Program& p = programs_[k];
        p.id = build_variant(kind_defines[k], vertex_source, fragment_source, error);
        if (!p.id) return false;
        p.screen = glGetUniformLocation(p.id, "u_screen");
        p.texel = glGetUniformLocation(p.id, "u_texel");
        p.ring = glGetUniformLocation(p.id, "u_ring");
        p.shadow = glGetUniformLocation(p.id, "u_shadow");
        if (const int atlas = glGetUniformLocation(p.id, "u_atlas"); atlas >= 0) {
            glUseProgram(p.id);
            glUniform1i(atlas, 0);
        }
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = floats_per_vertex * sizeof(float);
    const int sizes[] = {2, 2, 4, 4, 1};
    std::size_t offset = 0;
    for (GLuint i = 0; i < 5; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset * sizeof(float)));
        offset += static_cast<std::size_t>(sizes[i]);
    }
    glBindVertexArray(0);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Glyphs land on whole pixels at their own size, so nearest sampling is exact (and cheaper).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    upload_atlas();
    return true;
}

void Canvas::begin(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
    runs_.clear();
    font_->begin_frame();
}

void Canvas::quad(const Quad& q) {
    const pb::Rect& shape = q.shape;
    const pb::Color c = q.color;
    const float cx = shape.x + shape.w / 2, cy = shape.y + shape.h / 2;
    const float hw = shape.w / 2, hh = shape.h / 2;
    auto vertex = [&](float x, float y, float u, float v) {
        const float data[floats_per_vertex] = {x, y, u, v, c.r, c.g, c.b, c.a, x - cx, y - cy, hw, hh, q.radius};
        vertices_.insert(vertices_.end(), data, data + floats_per_vertex);
    };
    const Kind kind = q.radius < 0 ? glyph : q.radius > 0 || q.frame ? rounded : flat;
    const ButtonFrame& frame = q.frame ? *q.frame : no_frame;
    if (runs_.empty() || runs_.back().kind != kind ||
        (kind == rounded && (runs_.back().ring != frame.ring || runs_.back().shadow != frame.shadow))) {
        runs_.push_back({kind, static_cast<int>(vertices_.size() / floats_per_vertex), 0, frame.ring, frame.shadow});
    }
    runs_.back().count += 6;
    vertex(q.x0, q.y0, q.u0, q.v1);
    vertex(q.x1, q.y0, q.u1, q.v1);
    vertex(q.x1, q.y1, q.u1, q.v0);
    vertex(q.x0, q.y0, q.u0, q.v1);
    vertex(q.x1, q.y1, q.u1, q.v0);
    vertex(q.x0, q.y1, q.u0, q.v0);
}

void Canvas::rect(const pb::Rect& r, pb::Color color, float radius, float fill) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || r.w <= 0 || r.h <= 0 || color.a <= 0) return;
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    // Half a pixel of slack outside, so the rounded edge's smoothing has room.
    const float pad = radius > 0 ? 0.5f : 0.0f;
    quad({.x0 = r.x - pad, .y0 = r.y - pad, .x1 = r.x + r.w * fill + (fill >= 1 ? pad : 0), .y1 = r.y + r.h + pad,
          .u0 = 0, .v0 = 0, .u1 = 0, .v1 = 0,
          .color = color, .shape = r, .radius = radius});
}

void Canvas::button(const pb::Rect& r, pb::Color color, float radius, const ButtonFrame& frame) {
    if (r.w <= 0 || r.h <= 0) return;
    radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
    const float ring = std::max(0.0f, frame.ring_width), drop = frame.drop;
    // Round every layer's edge with room for its smoothing: the ring's box, and the shadow's under it.
    const float pad = 0.5f;
    quad({.x0 = r.x - ring - pad, .y0 = std::min(r.y - ring, r.y - drop) - pad, .x1 = r.x + r.w + ring + pad,
          .y1 = std::max(r.y + r.h + ring, r.y + r.h - drop) + pad,
          .u0 = ring, .v0 = drop, .u1 = ring, .v1 = drop,
          .color = color, .shape = r, .radius = radius, .frame = &frame});
}

float Canvas::text_width(std::string_view text, float px) {
    const int size = std::max(1, static_cast<int>(std::lround(px)));
    float w = 0;
    for (const TextLine& line : layout_text(*font_, text, size, 0)) w = std::max(w, line.width);
    return w;
}

void Canvas::text(std::string_view text, const pb::Rect& box, const TextStyle& style) {
    if (text.empty() || style.color.a <= 0 || style.px < 1) return;
    const TextBlock set = set_text(*font_, text, box, style.px, style.align, style.wrap, style.face);
    float baseline = set.first_baseline;
    for (std::size_t l = 0; l < set.lines.size(); ++l) {
        const TextLine& line = set.lines[l];
        const float x = set.line_x[l];
        for (const PlacedGlyph& pg : line.glyphs) {
            const Font::Glyph& g = font_->glyph(pg.cp, pg.px, pg.face);
            if (!g.in_atlas) continue;
            const float gx = x + std::round(pg.x) + g.left, gy = baseline + g.top;
            quad({.x0 = gx, .y0 = gy - static_cast<float>(g.h), .x1 = gx + static_cast<float>(g.w), .y1 = gy,
                  .u0 = static_cast<float>(g.x), .v0 = static_cast<float>(g.y),  // texels
                  .u1 = static_cast<float>(g.x + g.w), .v1 = static_cast<float>(g.y + g.h),
                  .color = style.color, .shape = box, .radius = -1});
        }
        baseline -= set.line_height;
    }
}

void Canvas::upload_atlas() {
    int first = 0, last = 0;
    if (!font_->take_dirty_rows(&first, &last)) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The driver keeps its copy resident in full, so it holds only the rows the glyphs reached,
    // in steps of twice as many: a few HUD sizes need an eighth of the atlas.
    if (const int used = font_->rows_used(); used > texture_rows_) {
        int rows = std::max(texture_rows_, 128);
        while (rows < used) rows *= 2;
        texture_rows_ = std::min(rows, Font::atlas_size);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::atlas_size, texture_rows_, 0, GL_RED, GL_UNSIGNED_BYTE, font_->atlas());
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, Font::atlas_size, last - first + 1, GL_RED, GL_UNSIGNED_BYTE,
                        font_->atlas() + static_cast<std::size_t>(first) * Font::atlas_size);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Canvas::end() {
    if (vertices_.empty()) return;
    upload_atlas();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    for (const Program& p : programs_) {
        glUseProgram(p.id);
        glUniform2f(p.screen, static_cast<float>(width_), static_cast<float>(height_));
        if (p.texel >= 0) glUniform2f(p.texel, 1.0f / Font::atlas_size, 1.0f / static_cast<float>(std::max(texture_rows_, 1)));
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    // In the order drawn: each blends over what came before it.
    for (const Run& run : runs_) {
        glUseProgram(programs_[run.kind].id);
        if (run.kind == rounded) {
            const Program& p = programs_[rounded];
            glUniform4f(p.ring, run.ring.r, run.ring.g, run.ring.b, run.ring.a);
            glUniform4f(p.shadow, run.shadow.r, run.shadow.g, run.shadow.b, run.shadow.a);
        }
        glDrawArrays(GL_TRIANGLES, run.first, run.count);
    }
    glBindVertexArray(0);
    vertices_.clear();
    runs_.clear();
}

}  // namespace pb_frontend
