#include "frontend/canvas.h"

#include <algorithm>
#include <cmath>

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
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shape;
out float v_radius;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_shape = a_shape;
    v_radius = a_radius;
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The shape is the point's offset from the rectangle's centre and the half size: a rounded box's
// signed distance gives the corners a smooth one-pixel edge. A negative radius marks a glyph, the
// only quads that read the atlas: a software rasteriser pays for every texture read.
const char* fragment_source = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shape;
in float v_radius;
uniform sampler2D u_atlas;
out vec4 o_color;
void main() {
    vec4 c = v_color;
    if (v_radius < 0.0) {
        c.a *= texture(u_atlas, v_uv).r;
    } else if (v_radius > 0.0) {
        vec2 q = abs(v_shape.xy) - v_shape.zw + vec2(v_radius);
        float d = length(max(q, vec2(0.0))) + min(max(q.x, q.y), 0.0) - v_radius;
        c.a *= clamp(0.5 - d, 0.0, 1.0);
    }
    o_color = c;
}
)";

}  // namespace

Canvas::~Canvas() {
    if (!glDeleteProgram) return;
    if (program_) glDeleteProgram(program_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool Canvas::init(Font& font, std::string* error) {
    font_ = &font;
    program_ = build_program((std::string(shader_head) + vertex_source).c_str(), (std::string(shader_head) + fragment_source).c_str(), error);
    if (!program_) return false;
    u_screen_ = glGetUniformLocation(program_, "u_screen");
    u_atlas_ = glGetUniformLocation(program_, "u_atlas");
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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Storage alone: the rows are handed over as glyphs reach them (a whole 1 MiB copy would make
    // the driver's memory resident at once, most of it zeros).
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::atlas_size, Font::atlas_size, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    // Glyphs land on whole pixels at their own size, so nearest sampling is exact (and cheaper).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (int first = 0, last = 0; font.take_dirty_rows(&first, &last))
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, Font::atlas_size, last - first + 1, GL_RED, GL_UNSIGNED_BYTE,
                        font.atlas() + static_cast<std::size_t>(first) * Font::atlas_size);
    return true;
}

void Canvas::begin(int width, int height) {
    width_ = width;
    height_ = height;
    vertices_.clear();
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
    const float white = 2.0f / Font::atlas_size;
    // Half a pixel of slack outside, so the rounded edge's smoothing has room.
    const float pad = radius > 0 ? 0.5f : 0.0f;
    quad({.x0 = r.x - pad, .y0 = r.y - pad, .x1 = r.x + r.w * fill + (fill >= 1 ? pad : 0), .y1 = r.y + r.h + pad,
          .u0 = white, .v0 = white, .u1 = white, .v1 = white,
          .color = color, .shape = r, .radius = radius});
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
    const float inv = 1.0f / Font::atlas_size;
    for (std::size_t l = 0; l < set.lines.size(); ++l) {
        const TextLine& line = set.lines[l];
        const float x = set.line_x[l];
        for (const PlacedGlyph& pg : line.glyphs) {
            const Font::Glyph& g = font_->glyph(pg.cp, pg.px, pg.face);
            if (!g.in_atlas) continue;
            const float gx = x + std::round(pg.x) + g.left, gy = baseline + g.top;
            quad({.x0 = gx, .y0 = gy - static_cast<float>(g.h), .x1 = gx + static_cast<float>(g.w), .y1 = gy,
                  .u0 = static_cast<float>(g.x) * inv, .v0 = static_cast<float>(g.y) * inv,
                  .u1 = static_cast<float>(g.x + g.w) * inv, .v1 = static_cast<float>(g.y + g.h) * inv,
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
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, Font::atlas_size, last - first + 1, GL_RED, GL_UNSIGNED_BYTE,
                    font_->atlas() + static_cast<std::size_t>(first) * Font::atlas_size);
}

void Canvas::end() {
    if (vertices_.empty()) return;
    upload_atlas();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniform2f(u_screen_, static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(u_atlas_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size() / floats_per_vertex));
    glBindVertexArray(0);
    vertices_.clear();
}

}  // namespace pb_frontend
