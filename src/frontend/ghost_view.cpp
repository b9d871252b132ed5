/*
 * Draws a see-through ball over the finished scene. init builds the shader program and one unit
 * sphere, held in a vertex array with its two buffers; draw places and sizes that sphere through
 * uniforms, so a moving ghost uploads no geometry. The scene's depth must still be in place when
 * draw runs.
 */
#include "frontend/ghost_view.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/gl.h"
#include "frontend/gl_util.h"

namespace pb_frontend {

using namespace gl;

namespace {

// Without its version line: gl::shader_head gives the desktop or the browser one.
const char* vertex_source = R"(
layout(location = 0) in vec3 a_pos;
uniform mat4 u_view_proj;
uniform vec3 u_centre;
uniform float u_radius;
out vec3 v_normal;
out vec3 v_world;
void main() {
    v_normal = a_pos;
    v_world = u_centre + a_pos * u_radius;
    gl_Position = u_view_proj * vec4(v_world, 1.0);
}
)";

// Brighter and more opaque towards the outline, as a glass ball looks.
const char* fragment_source = R"(
in vec3 v_normal;
in vec3 v_world;
uniform vec3 u_eye;
uniform vec4 u_colour;
out vec4 o_colour;
void main() {
    vec3 n = normalize(v_normal);
    float facing = max(dot(n, normalize(u_eye - v_world)), 0.0);
    float rim = 1.0 - facing;
    float lit = 0.6 + 0.4 * max(dot(n, normalize(vec3(0.3, 0.8, 0.4))), 0.0);
    o_colour = vec4(u_colour.rgb * lit + vec3(0.5) * rim * rim, u_colour.a * (0.35 + 0.65 * rim));
}
)";

// Gives 15 * 21 = 315 vertices and 14 * 20 * 6 = 1680 indices.
constexpr int rings = 14, segments = 20;
constexpr float ghost_rgb[3] = {0.55f, 0.85f, 1.0f};
// The shader scales this by 0.35 where the surface faces the eye and by 1 at the outline: about
// 0.19 in the middle, 0.55 at the rim.
constexpr float ghost_alpha = 0.55f;

}  // namespace

// The GL context must still be current here. The zero checks keep a view that was never
// initialised from making GL calls.
GhostView::~GhostView() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool GhostView::init(std::string* error) {
    program_ = build_program((std::string(shader_head) + vertex_source).c_str(),
                             (std::string(shader_head) + fragment_source).c_str(), error);
    if (!program_) return false;
    u_view_proj_ = glGetUniformLocation(program_, "u_view_proj");
    u_centre_ = glGetUniformLocation(program_, "u_centre");
    u_radius_ = glGetUniformLocation(program_, "u_radius");
    u_eye_ = glGetUniformLocation(program_, "u_eye");
    u_colour_ = glGetUniformLocation(program_, "u_colour");
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    constexpr float pi = 3.14159265f;
    for (int i = 0; i <= rings; ++i) {
        const float th = pi * static_cast<float>(i) / rings;
        // The column at the full turn repeats the first one, so the last quad needs no wrap-around
        // index.
        for (int j = 0; j <= segments; ++j) {
            const float ph = 2 * pi * static_cast<float>(j) / segments;
            // On a unit sphere a point is its own normal, which lets the shader use a_pos for
            // both.
            v.insert(v.end(), {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)});
        }
    }
    constexpr auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i < rings; ++i)
        for (std::uint32_t j = 0; j < segments; ++j) {
            // a is a corner on this ring and b the one below it. For i = 1, j = 2 they are 23 and
            // 44, giving triangles 23, 24, 44 and 24, 45, 44.
            const std::uint32_t a = i * row + j, b = a + row;
            // Counter-clockwise seen from outside, so the far half is culled.
            idx.insert(idx.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    count_ = static_cast<int>(idx.size());
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &ibo_);
    // The vertex array records this binding, so it must be bound at this point; draw then binds
    // only the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(std::uint32_t)), idx.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindVertexArray(0);
    return true;
}

void GhostView::draw(const CameraView& view, const GhostFrame& ghost) {
    if (!program_) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // as the scene's: its view mirrors z, which turns outward faces clockwise
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.55 + 1 * 0.45 = 1.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glUniformMatrix4fv(u_view_proj_, 1, GL_FALSE, view.view_projection.m.data());
    glUniform3f(u_centre_, ghost.position.x, ghost.position.y, ghost.position.z);
    glUniform1f(u_radius_, ghost.radius);
    glUniform3f(u_eye_, view.position.x, view.position.y, view.position.z);
    glUniform4f(u_colour_, ghost_rgb[0], ghost_rgb[1], ghost_rgb[2], ghost_alpha);
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    // Depth clears obey this mask too; left off, it would keep a later clear from resetting the
    // depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace pb_frontend
