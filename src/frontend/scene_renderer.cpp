#include "frontend/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "frontend/ball_patterns.h"
#include "frontend/floor_grid.h"
#include "frontend/gl.h"
#include "frontend/gl_util.h"

namespace pb_frontend {

using namespace gl;

namespace {

enum Mode { lit = 0, net = 1, grass = 2, patterned = 3 };

// One source, four programs (a `#define` picks the look), so that each pixel interpolates and
// computes only what its look needs: llvmpipe pays per varying and per instruction at every pixel.
// Plain shapes fold the fog into the vertex colour, exact for a flat face whose colour is constant.
// Shapes come in instanced runs: each instance brings its placement, colour and look. The surfaces
// that differ only in how they take the light (paint, metal, cloth, skin, boards, lamps) share the
// plain program: each instance brings its shine and how much it lights itself.
const char* lit_vertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_tex;
// The placement as the three rows of a 3x4 matrix, whose linear part is a turn times the size.
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
// xyz in the world: it turns the normals, and sizes a net's cells; w the shine (1 for plain)
layout(location = 7) in vec4 i_size;
// rgb a ball's accent; w how much the surface lights itself: 0 lit, 1 its own colour, 2 that and
// no haze either (the sky's own shapes)
layout(location = 8) in vec4 i_accent;
uniform mat4 u_view_proj;
uniform vec3 u_light;
uniform vec3 u_eye;
uniform vec3 u_sky_top;
uniform vec3 u_sky_horizon;
uniform float u_fog_density;
uniform vec3 u_sun;
uniform vec3 u_ambient_low;   // from below
uniform vec3 u_ambient_high;  // from the sky
#if defined(NET)
uniform vec4 u_bulge;      // where the ball pushes the net (xyz) and how far (w)
uniform vec3 u_bulge_dir;  // which way
#endif
#if defined(BALL)
out vec3 v_light;
out float v_shine;
out float v_fog;
out vec2 v_tex;
flat out vec4 v_base;
flat out vec3 v_accent;
#elif defined(GRASS)
out vec3 v_color;
out float v_fog;
out float v_z;
#elif defined(NET)
out vec3 v_color;
out vec2 v_uv;
flat out float v_alpha;
#else
out vec4 v_color;
#endif
void main() {
    vec4 p = vec4(a_pos, 1.0);
    vec3 nl = a_normal;
    if (a_tex.y > 1.5) {
        // Half a box (an opaque one, see half_box_mesh): each of its three faces is turned, half a
        // turn about an axis in its plane, to the side the eye is on, or folded to a point when the
        // eye lies between the face's two planes and sees neither. The eye in the box's own units:
        // a column of the placement is a turn times a size.
        vec3 d = u_eye - vec3(i_row0.w, i_row1.w, i_row2.w);
        vec3 e = vec3(i_row0.x * d.x + i_row1.x * d.y + i_row2.x * d.z, i_row0.y * d.x + i_row1.y * d.y + i_row2.y * d.z,
                      i_row0.z * d.x + i_row1.z * d.y + i_row2.z * d.z) / (i_size.xyz * i_size.xyz);
        vec3 axis = abs(a_normal);
        float side = dot(e, axis);
        vec3 turn = axis + (axis.x > 0.5 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0));
        if (side < 0.0) {
            p.xyz *= vec3(1.0) - 2.0 * turn;
            nl = -nl;
        }
        if (abs(side) <= 0.5) p.xyz = vec3(0.0);
    }
    vec4 w = vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
#if defined(NET)
    vec3 off = w.xyz - u_bulge.xyz;
    w.xyz += u_bulge_dir * (u_bulge.w * exp(-dot(off, off) / 0.8));
#endif
    // turn * size * (normal / size²) is the turn of normal / size: the normal the scaled face has.
    vec3 m = nl / (i_size.xyz * i_size.xyz);
    vec3 n = normalize(vec3(dot(i_row0.xyz, m), dot(i_row1.xyz, m), dot(i_row2.xyz, m)));
    vec3 to_eye = u_eye - w.xyz;
    if (dot(n, to_eye) < 0.0) n = -n;  // the inside of a see-through shape is lit too
    float diffuse = max(dot(n, u_light), 0.0);
    vec3 ambient = mix(u_ambient_low, u_ambient_high, n.y * 0.5 + 0.5) * 0.55;
    // The 24th power by squaring: llvmpipe's pow is a logarithm and an exponential.
    float r1 = max(dot(reflect(-u_light, n), normalize(to_eye)), 0.0);
    float r3 = r1 * r1 * r1;
    float r12 = (r3 * r3) * (r3 * r3);
    float shine = r12 * r12 * 0.16 * i_size.w;
    float own = min(i_accent.w, 1.0);
    vec3 light = mix(ambient + diffuse * u_sun, vec3(1.0), own);
    shine *= 1.0 - own;
    float d = length(to_eye) * u_fog_density;
    float fog = i_accent.w > 1.5 ? 0.0 : 1.0 - exp(-d * d);
#if defined(BALL)
    v_light = light;
    v_shine = shine;
    v_fog = fog;
    v_tex = a_tex;
    v_base = i_color;
    v_accent = i_accent.rgb;
#elif defined(GRASS)
    v_color = (i_color.rgb * light + vec3(shine)) * (1.0 - fog);
    v_fog = fog;
    v_z = w.z;
#elif defined(NET)
    v_color = mix(i_color.rgb * light + vec3(shine), u_sky_horizon, fog);
    vec3 an = abs(a_normal);
    vec3 cell = a_pos * i_size.xyz;
    v_uv = an.x > 0.5 ? cell.yz : (an.y > 0.5 ? cell.xz : cell.xy);
    v_alpha = i_color.a;
#else
    v_color = vec4(mix(i_color.rgb * light + vec3(shine), u_sky_horizon, fog), i_color.a);
#endif
    gl_Position = u_view_proj * w;
}
)";

const char* lit_fragment = R"(
uniform vec3 u_sky_horizon;
out vec4 o_color;
#if defined(BALL)
in vec3 v_light;
in float v_shine;
in float v_fog;
in vec2 v_tex;
flat in vec4 v_base;
flat in vec3 v_accent;
uniform sampler2D u_look;
void main() {
    // The mask says how much accent covers the texel and how dark its seam is.
    vec2 m = texture(u_look, v_tex).rg;
    vec3 base = mix(v_base.rgb, v_accent, m.r) * m.g;
    o_color = vec4(mix(base * v_light + vec3(v_shine), u_sky_horizon, v_fog), v_base.a);
}
#elif defined(GRASS)
in vec3 v_color;
in float v_fog;
in float v_z;
void main() {
    // Mown stripes across the pitch: they show distance and speed.
    float stripe = 0.93 + 0.12 * mod(floor(v_z / 3.0), 2.0);
    o_color = vec4(v_color * stripe + u_sky_horizon * v_fog, 1.0);  // grass is always opaque
}
#elif defined(NET)
in vec3 v_color;
in vec2 v_uv;
flat in float v_alpha;
void main() {
    // A see-through sheet drawn as a net: opaque strings, open cells.
    vec2 g = abs(fract(v_uv / 0.22) - 0.5);
    float alpha = mix(v_alpha * 0.22, min(1.0, v_alpha * 1.8 + 0.2), smoothstep(0.36, 0.44, max(g.x, g.y)));
    o_color = vec4(v_color, alpha);
}
#else
in vec4 v_color;
void main() { o_color = v_color; }
#endif
)";

// Vertex-coloured triangles: flat for the sky, ROUND (soft discs) for shadows and particles.
const char* simple_vertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_color;
layout(location = 2) in vec2 a_local;
uniform mat4 u_view_proj;
out vec4 v_color;
#if defined(ROUND)
out vec2 v_local;
#endif
void main() {
    v_color = a_color;
#if defined(ROUND)
    v_local = a_local;
#endif
    gl_Position = u_view_proj * vec4(a_pos, 1.0);
}
)";

const char* simple_fragment = R"(
in vec4 v_color;
out vec4 o_color;
#if defined(ROUND)
in vec2 v_local;
void main() { o_color = vec4(v_color.rgb, v_color.a * (1.0 - smoothstep(0.3, 1.0, length(v_local) * 2.0))); }
#else
void main() { o_color = v_color; }
#endif
)";

// The spectators: one seat and shirt per instance (see crowd.h); the vertex program sways them,
// raises an arm now and then, and on a goal has them all up, jumping, arms high.
const char* crowd_vertex = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_part;  // 0 body, 1 head, 2 arm; the arm's side
layout(location = 3) in vec4 i_place; // the seat, and the turn about +y
layout(location = 4) in vec4 i_look;  // the shirt, and when this one moves (0..1)
uniform mat4 u_view_proj;
uniform vec3 u_light;
uniform vec3 u_eye;
uniform vec3 u_sky_horizon;
uniform float u_fog_density;
uniform vec3 u_sun;
uniform vec3 u_ambient_low;
uniform vec3 u_ambient_high;
uniform float u_time;
uniform float u_cheer;  // 0 seated, 1 on their feet
out vec3 v_color;
void main() {
    float ph = i_look.a * 6.2831853;
    vec3 p = a_pos;
    vec3 n = a_normal;
    if (a_part.x > 1.5) {
        float side = a_part.y;
        // One in five waves now and then; on a goal both arms go up and shake.
        float wave = clamp((sin(u_time * 0.7 + ph * 5.0) - 0.9) * 25.0, 0.0, 2.6) * step(0.8, fract(i_look.a * 7.0));
        float up = side * mix(wave, 2.7 + 0.25 * sin(u_time * 12.0 + ph), u_cheer);
        vec2 d = p.xy - vec2(side * 0.25, 0.52);
        float c = cos(up), s = sin(up);
        p.xy = vec2(side * 0.25, 0.52) + vec2(d.x * c - d.y * s, d.x * s + d.y * c);
        n.xy = vec2(n.x * c - n.y * s, n.x * s + n.y * c);
    }
    float jump = u_cheer * (0.3 + 0.16 * max(0.0, sin(u_time * 8.0 + ph)));
    p.y += sin(u_time * 1.3 + ph) * 0.015 + jump;
    float cy = cos(i_place.w), sy = sin(i_place.w);
    vec3 w = i_place.xyz + vec3(p.x * cy + p.z * sy, p.y, -p.x * sy + p.z * cy);
    n = vec3(n.x * cy + n.z * sy, n.y, -n.x * sy + n.z * cy);
    vec3 skin = mix(vec3(0.93, 0.76, 0.62), vec3(0.45, 0.30, 0.2), fract(i_look.a * 13.0));
    vec3 base = a_part.x > 0.5 && a_part.x < 1.5 ? skin : i_look.rgb;
    vec3 ambient = mix(u_ambient_low, u_ambient_high, n.y * 0.5 + 0.5) * 0.55;
    vec3 light = ambient + max(dot(n, u_light), 0.0) * u_sun;
    float d = length(u_eye - w) * u_fog_density;
    v_color = mix(base * light, u_sky_horizon, 1.0 - exp(-d * d));
    gl_Position = u_view_proj * vec4(w, 1.0);
}
)";

const char* crowd_fragment = R"(
in vec3 v_color;
out vec4 o_color;
void main() { o_color = vec4(v_color, 1.0); }
)";

// The program of each Mode.
constexpr const char* mode_defines[] = {"", "NET", "GRASS", "BALL"};

constexpr int simple_floats = 9;  // position 3, colour 4, local 2
// Per instance: placement rows 12, colour 4, size 4, accent 4 (attributes 3 to 8, a vec4 each).
constexpr int instance_floats = 24;
constexpr GLuint first_instance_attribute = 3, instance_attributes = 6;

using Vertices = std::vector<float>;
using Indices = std::vector<std::uint32_t>;

constexpr int mesh_floats = 8;  // position 3, normal 3, texture coordinates 2

void push(Vertices& v, pb::Vec3 p, pb::Vec3 n, float u = 0, float t = 0) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, u, t});
}

pb::Vec3 vertex_at(const Vertices& v, std::uint32_t i) {
    return {v[i * mesh_floats], v[i * mesh_floats + 1], v[i * mesh_floats + 2]};
}

// Winds every triangle of a convex shape around the origin outwards (the cross product of its
// edges points away from the centre), whatever order the generator produced.
void wind_outwards(const Vertices& v, Indices& idx) {
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const pb::Vec3 a = vertex_at(v, idx[t]), b = vertex_at(v, idx[t + 1]), c = vertex_at(v, idx[t + 2]);
        const pb::Vec3 centre = (a + b + c) / 3.0f;
        if ((b - a).cross(c - a).dot(centre) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
}

void box_mesh(Vertices& v, Indices& idx) {
    const pb::Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const pb::Vec3& n : normals) {
        const pb::Vec3 u = std::fabs(n.y) > 0.5f ? pb::Vec3{1, 0, 0} : pb::Vec3{0, 1, 0};
        const pb::Vec3 w = n.cross(u);
        const auto base = static_cast<std::uint32_t>(v.size() / mesh_floats);
        const pb::Vec3 c = n * 0.5f;
        push(v, c - u * 0.5f - w * 0.5f, n);
        push(v, c + u * 0.5f - w * 0.5f, n);
        push(v, c + u * 0.5f + w * 0.5f, n);
        push(v, c - u * 0.5f + w * 0.5f, n);
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// The +x, +y and +z faces of the unit box, marked (second texture coordinate 2, past any sphere's)
// for the vertex program to turn to the eye: an opaque box never shows more than three faces, and
// llvmpipe shades every vertex and sets up every triangle, seen or culled, on the game's own thread.
void half_box_mesh(Vertices& v, Indices& idx) {
    for (const pb::Vec3& n : {pb::Vec3{1, 0, 0}, pb::Vec3{0, 1, 0}, pb::Vec3{0, 0, 1}}) {
        const pb::Vec3 u = std::fabs(n.y) > 0.5f ? pb::Vec3{1, 0, 0} : pb::Vec3{0, 1, 0};
        const pb::Vec3 w = n.cross(u);
        const auto base = static_cast<std::uint32_t>(v.size() / mesh_floats);
        const pb::Vec3 c = n * 0.5f;
        push(v, c - u * 0.5f - w * 0.5f, n, 0, 2);
        push(v, c + u * 0.5f - w * 0.5f, n, 0, 2);
        push(v, c + u * 0.5f + w * 0.5f, n, 0, 2);
        push(v, c - u * 0.5f + w * 0.5f, n, 0, 2);
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

void sphere_mesh(Vertices& v, Indices& idx, int rings, int segments) {
    constexpr float pi = 3.14159265f;
    for (int i = 0; i <= rings; ++i) {
        const float th = pi * static_cast<float>(i) / static_cast<float>(rings);
        for (int j = 0; j <= segments; ++j) {
            const float ph = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
            const pb::Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            // The layout of the pattern masks: longitude across, from the top pole down.
            push(v, n * 0.5f, n, static_cast<float>(j) / static_cast<float>(segments),
                 static_cast<float>(i) / static_cast<float>(rings));
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rings); ++i)
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
            const std::uint32_t a = i * row + j, b = a + row;
            if (i != 0) idx.insert(idx.end(), {a, b, a + 1});
            if (i + 1 != static_cast<std::uint32_t>(rings)) idx.insert(idx.end(), {a + 1, b, b + 1});
        }
}

void cylinder_mesh(Vertices& v, Indices& idx, int segments) {
    constexpr float pi = 3.14159265f;
    for (int j = 0; j <= segments; ++j) {
        const float ph = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
        const pb::Vec3 n{std::cos(ph), 0, std::sin(ph)};
        push(v, {n.x * 0.5f, -0.5f, n.z * 0.5f}, n);
        push(v, {n.x * 0.5f, 0.5f, n.z * 0.5f}, n);
    }
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
        const std::uint32_t a = j * 2;
        idx.insert(idx.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
    }
    for (float side : {-0.5f, 0.5f}) {
        const pb::Vec3 n{0, side * 2, 0};
        const auto centre = static_cast<std::uint32_t>(v.size() / mesh_floats);
        push(v, {0, side, 0}, n);
        for (int j = 0; j <= segments; ++j) {
            const float ph = 2 * pi * static_cast<float>(j) / static_cast<float>(segments);
            push(v, {std::cos(ph) * 0.5f, side, std::sin(ph) * 0.5f}, n);
        }
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j)
            idx.insert(idx.end(), {centre, centre + 1 + j, centre + 2 + j});
    }
}

// A flat shape keeps a hair of thickness, so that its placement turns normals (see the shader).
pb::Vec3 drawable_size(pb::Vec3 s) {
    auto at_least = [](float x) { return std::fabs(x) >= 1e-4f ? x : (x < 0 ? -1e-4f : 1e-4f); };
    return {at_least(s.x), at_least(s.y), at_least(s.z)};
}

FloorBox box_bounds(const Mat4& model) {
    FloorBox b{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (int i = 0; i < 8; ++i) {
        const pb::Vec3 p = model.transform_point({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
        b.lo = {std::min(b.lo.x, p.x), std::min(b.lo.y, p.y), std::min(b.lo.z, p.z)};
        b.hi = {std::max(b.hi.x, p.x), std::max(b.hi.y, p.y), std::max(b.hi.z, p.z)};
    }
    return b;
}

// Depth tested and written, faces turned away culled: the state of every pass of solid shapes.
void solid_state() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the view mirrors z, which turns outward-wound faces clockwise on screen
}

// A shape whose bounding sphere is wider than this (metres) is the backdrop of a course.
constexpr float backdrop_radius = 40;

// The sides of each round mesh and the smallest radius on screen (pixels) it is drawn from, coarse
// first: up to where the next takes over, each keeps its outline on average within half a pixel
// of a true circle's.
struct Sides {
    int rings, segments;
    float from_radius_px;
};
constexpr Sides sphere_sides[] = {{5, 8, 0}, {8, 12, 5}, {14, 22, 12}, {24, 40, 40}};
constexpr Sides cylinder_sides[] = {{0, 10, 0}, {0, 20, 8}, {0, 40, 50}};

// The six planes of a view, pointing inwards (from the rows of the view-projection matrix).
class Frustum {
public:
    Frustum() = default;
    explicit Frustum(const Mat4& vp) {
        auto row = [&](int i) { return std::array<float, 4>{vp.at(i, 0), vp.at(i, 1), vp.at(i, 2), vp.at(i, 3)}; };
        const auto r3 = row(3);
        int k = 0;
        for (int i = 0; i < 3; ++i)
            for (float sign : {1.0f, -1.0f}) {
                const auto r = row(i);
                std::array<float, 4> p{};
                for (int j = 0; j < 4; ++j) p[static_cast<std::size_t>(j)] = r3[static_cast<std::size_t>(j)] + sign * r[static_cast<std::size_t>(j)];
                const float n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (float& v : p) v /= n > 0 ? n : 1;
                planes_[static_cast<std::size_t>(k++)] = p;
            }
    }
    [[nodiscard]] bool sees(pb::Vec3 centre, float radius) const {
        for (const auto& p : planes_)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
        return true;
    }
    // Wholly inside.
    [[nodiscard]] bool holds(pb::Vec3 centre, float radius) const {
        for (const auto& p : planes_)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < radius) return false;
        return true;
    }

private:
    std::array<std::array<float, 4>, 6> planes_{};
};

// How each material takes the light: the program that draws it, its shine (1 is a plain
// surface's) and how much it lights itself (see the lit programs).
struct MaterialLook {
    int mode;
    float shine, self_lit;
};
MaterialLook look_of(pb::Material m) {
    switch (m) {
        case pb::Material::grass: return {grass, 0.4f, 0};
        case pb::Material::net: return {net, 1, 0};
        case pb::Material::line: return {lit, 0.3f, 0.35f};   // paint reads bright at any light
        case pb::Material::metal: return {lit, 3.2f, 0};
        case pb::Material::cloth: return {lit, 0.15f, 0.05f};
        case pb::Material::skin: return {lit, 0.5f, 0.08f};
        case pb::Material::stand: return {lit, 0.1f, 0};
        case pb::Material::sky: return {lit, 0, 2};          // its own colour, never hazed
        case pb::Material::board: return {lit, 0.6f, 0.6f};  // a lit advertising panel
        case pb::Material::lamp: return {lit, 0, 2};
        case pb::Material::crowd: return {lit, 0.1f, 0};     // the seats under the spectators
        case pb::Material::plain: break;
    }
    return {lit, 1, 0};
}

// The box with each face cut into a grid of quads, for a net to bulge smoothly.
void sheet_mesh(Vertices& v, Indices& idx, int across, int down) {
    const pb::Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const pb::Vec3& n : normals) {
        const pb::Vec3 u = std::fabs(n.y) > 0.5f ? pb::Vec3{1, 0, 0} : (std::fabs(n.x) > 0.5f ? pb::Vec3{0, 0, 1} : pb::Vec3{1, 0, 0});
        const pb::Vec3 w = n.cross(u);
        const auto base = static_cast<std::uint32_t>(v.size() / mesh_floats);
        for (int j = 0; j <= down; ++j)
            for (int i = 0; i <= across; ++i) {
                const float a = static_cast<float>(i) / static_cast<float>(across) - 0.5f;
                const float b = static_cast<float>(j) / static_cast<float>(down) - 0.5f;
                push(v, n * 0.5f + u * a + w * b, n);
            }
        const auto row = static_cast<std::uint32_t>(across + 1);
        for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(down); ++j)
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(across); ++i) {
                const std::uint32_t a = base + j * row + i;
                idx.insert(idx.end(), {a, a + 1, a + row + 1, a, a + row + 1, a + row});
            }
    }
}

// Whether the object or one it hangs from has a body: it may move, so no view is kept clear of it.
bool may_move(const pb::GameObject& o) {
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (t->object().rigidbody() || t->object().figure()) return true;
    return false;
}

bool within(const pb::GameObject& o, const pb::GameObject* root) {
    if (!root) return false;
    for (const pb::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == root) return true;
    return false;
}

// Where the segment from `a` to `b` first enters the box, as a part of its length; nothing if it
// misses or starts inside.
std::optional<float> enters(const FloorBox& box, pb::Vec3 a, pb::Vec3 b) {
    float t0 = 0, t1 = 1;
    const float from[3] = {a.x, a.y, a.z}, d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float lo[3] = {box.lo.x, box.lo.y, box.lo.z}, hi[3] = {box.hi.x, box.hi.y, box.hi.z};
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
        if (from[k] < lo[k] || from[k] > hi[k]) inside = false;
        if (std::fabs(d[k]) < 1e-7f) {
            if (from[k] < lo[k] || from[k] > hi[k]) return std::nullopt;
            continue;
        }
        float ta = (lo[k] - from[k]) / d[k], tb = (hi[k] - from[k]) / d[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) return std::nullopt;
    }
    if (inside) return std::nullopt;
    return t0;
}

// Whether the segment from `a` to `b` passes through the unit box placed by `model` (its columns
// are the box's edges in the world), leaving out its ends, which lie on the runner and the view.
bool crosses(const Mat4& model, pb::Vec3 a, pb::Vec3 b) {
    const pb::Vec3 c{model.m[12], model.m[13], model.m[14]};
    FloorBox unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
    pb::Vec3 la, lb;
    float* pa[3] = {&la.x, &la.y, &la.z};
    float* pl[3] = {&lb.x, &lb.y, &lb.z};
    for (int k = 0; k < 3; ++k) {
        const pb::Vec3 axis{model.at(0, k), model.at(1, k), model.at(2, k)};
        const float len2 = std::max(axis.dot(axis), 1e-12f);
        *pa[k] = (a - c).dot(axis) / len2;
        *pl[k] = (b - c).dot(axis) / len2;
    }
    const pb::Vec3 d = lb - la;
    const pb::Vec3 from = la + d * 0.04f, to = la + d * 0.98f;
    if (enters(unit, from, to)) return true;
    // Or it starts inside (a blade the runner's end sits in), or the view is close to it: a
    // frame just in front would fill the screen.
    if (std::fabs(from.x) <= 0.5f && std::fabs(from.y) <= 0.5f && std::fabs(from.z) <= 0.5f) return true;
    constexpr float close = 2.0f;
    for (int k = 0; k < 3; ++k) {
        const pb::Vec3 axis{model.at(0, k), model.at(1, k), model.at(2, k)};
        if (std::fabs(*pl[k]) > 0.5f + close / std::max(axis.length(), 1e-6f)) return false;
    }
    return true;
}

// The sky under a camera's background colour: the top, the haze at the horizon (which the fog
// fades to) and the deep haze below it.
struct SkyColours {
    pb::Vec3 top, horizon, deep;
    static SkyColours under(pb::Color background) {
        SkyColours sky;
        sky.top = {background.r, background.g, background.b};
        sky.horizon = sky.top * 0.45f + pb::Vec3{0.55f, 0.55f, 0.55f};
        sky.deep = sky.horizon * 0.75f + pb::Vec3{0.02f, 0.06f, 0.02f};
        return sky;
    }
    // Seen along `d`: the top above the horizon, the deep haze from about eight degrees below it.
    [[nodiscard]] pb::Vec3 along(pb::Vec3 d) const {
        const float y = d.y / d.length();
        if (y >= 0) {
            const float k = std::pow(y, 0.6f);
            return horizon * (1 - k) + top * k;
        }
        const float k = std::min(1.0f, -y * 7.0f);
        return horizon * (1 - k) + deep * k;
    }
};

// The view's rays through the screen: the point (nx, ny), -1..1 across and up, looks along
// forward + right * nx + up * ny.
struct ScreenRays {
    pb::Vec3 right, up, forward;
    ScreenRays(const CameraView& view, float aspect) {
        const float tan_half = std::tan(view.fov * 3.14159265f / 360.0f);
        right = view.rotation.rotate({1, 0, 0}) * (tan_half * aspect);
        up = view.rotation.rotate({0, 1, 0}) * tan_half;
        forward = view.rotation.rotate({0, 0, 1});
    }
    [[nodiscard]] pb::Vec3 through(float nx, float ny) const { return forward + right * nx + up * ny; }
    // Where the horizon crosses the screen's vertical at nx (d.y = 0).
    [[nodiscard]] float horizon_y(float nx) const {
        if (std::fabs(up.y) < 1e-5f) return forward.y + right.y * nx > 0 ? -1.0f : 1.0f;
        return -(forward.y + right.y * nx) / up.y;
    }
    // Below `from` at nx, where the haze under the horizon stops darkening (the view about eight
    // degrees down).
    [[nodiscard]] float haze_end(float nx, float from) const {
        float lo = from - 8, hi = from;
        for (int i = 0; i < 40; ++i) {
            const float mid = (lo + hi) / 2;
            const pb::Vec3 d = through(nx, mid);
            (d.y / d.length() > -1.0f / 7 ? hi : lo) = mid;
        }
        return lo;
    }
};

// A band of the sky strip across the screen, between two edges given by their heights (clip space)
// at the left and right sides. When `bunched`, its rows crowd towards the `from` edge, where the
// colour turns fastest.
struct SkyBand {
    float left_from, left_to, right_from, right_to;
    int rows;
    bool bunched;
};

// The band's triangles, coloured on the CPU, as simple vertices.
void add_sky_band(const SkyBand& band, const ScreenRays& rays, const SkyColours& sky, std::vector<float>& out) {
    auto left = [&](float f) { return band.left_from + (band.left_to - band.left_from) * f; };
    auto right = [&](float f) { return band.right_from + (band.right_to - band.right_from) * f; };
    const auto rows = static_cast<float>(band.rows);
    for (int j = 0; j < band.rows; ++j) {
        float a = static_cast<float>(j) / rows, b = static_cast<float>(j + 1) / rows;
        if (band.bunched) {
            a *= a;
            b *= b;
        }
        const float l0 = left(a), l1 = left(b), r0 = right(a), r1 = right(b);
        const std::pair<float, float> corners[6] = {{-1, l0}, {1, r0}, {1, r1}, {-1, l0}, {1, r1}, {-1, l1}};
        for (auto [x, y] : corners) {
            const pb::Vec3 c = sky.along(rays.through(x, std::clamp(y, -1.0f, 1.0f)));
            out.insert(out.end(), {x, std::clamp(y, -1.0f, 1.0f), 1.0f, c.x, c.y, c.z, 1.0f, 0.0f, 0.0f});
        }
    }
}

}  // namespace

const SceneRenderer::Mesh& SceneRenderer::RoundMeshes::for_radius(float radius_px) const {
    std::size_t k = 0;
    while (k + 1 < meshes.size() && radius_px >= from_px[k + 1]) ++k;
    return meshes[k];
}

pb::Vec3 ClearView::place(pb::Vec3 subject, pb::Vec3 camera, const std::vector<FloorBox>& solids, float dt) {
    // Short of the solid by a margin, so that the near plane does not cut into it.
    constexpr float margin = 0.35f, nearest = 0.8f;
    const float length = (camera - subject).length();
    float keep = 1;
    if (length > nearest) {
        const pb::Vec3 pad{margin, margin, margin};
        for (const FloorBox& b : solids)
            if (const auto t = enters({b.lo - pad, b.hi + pad}, subject, camera)) keep = std::min(keep, *t);
        keep = std::max(keep, nearest / length);
    }
    pulled = keep < pulled ? keep : pulled + (keep - pulled) * std::min(1.0f, dt * 2.5f);
    return subject + (camera - subject) * pulled;
}

const pb::Camera* pick_camera(const std::vector<std::unique_ptr<pb::GameObject>>& objects) {
    const pb::Camera* best = nullptr;
    for (const auto& o : objects) {
        const pb::Camera* c = o->camera();
        if (!c || !c->enabled() || o->destroyed() || !o->active_in_hierarchy()) continue;
        if (!best || c->depth > best->depth) best = c;
    }
    return best;
}

pb::Vec3 glide_offset(const pb::Camera& camera, float age) {
    if (!(camera.glide_seconds > 0) || age >= camera.glide_seconds) return {};
    const float left = 1 - std::clamp(age / camera.glide_seconds, 0.0f, 1.0f);
    return camera.glide_from * (left * left * left);  // ease out: quick at first, settling slowly
}

CameraView camera_view(const pb_engine::WorldView& world, const pb::Camera& camera, float aspect, pb::Vec3 offset) {
    CameraView v;
    const pb::Transform& t = camera.object().transform();
    v.position = world.drawn_position(camera.object()) + offset;
    v.rotation = t.rotation();
    v.background = camera.background;
    v.fov = camera.field_of_view;
    v.view = Mat4::camera_view(v.position, v.rotation);
    v.projection = Mat4::perspective(camera.field_of_view, aspect > 0 ? aspect : 1, std::max(0.01f, camera.near_plane),
                                     std::max(camera.near_plane + 0.1f, camera.far_plane));
    v.view_projection = v.projection * v.view;
    return v;
}

std::optional<std::pair<float, float>> project(const CameraView& view, pb::Vec3 world, float width, float height) {
    const auto c = view.view_projection.apply(world);
    if (c[3] <= 1e-6f) return std::nullopt;
    return std::pair{(c[0] / c[3] * 0.5f + 0.5f) * width, (c[1] / c[3] * 0.5f + 0.5f) * height};
}

struct SceneRenderer::Item {
    const Mesh* mesh;
    std::array<float, 12> rows;  // the placement's top three rows
    pb::Color color;
    int mode;
    pb::Vec3 size;  // in the world
    float distance;
    pb::Color accent{};
    int look = -1;
    float shine = 1, self_lit = 0;
};

// A body whose blob shadow falls on the floor below it.
struct SceneRenderer::Mover {
    pb::Vec3 position, extent;
    float yaw;
};

// Gathered before the passes; they read it, and the two that draw a list sort that list first.
struct SceneRenderer::Frame {
    const std::vector<std::unique_ptr<pb::GameObject>>* objects = nullptr;  // the world's, for this draw
    float aspect = 1, height = 0;
    CameraView view;
    Frustum frustum;
    float pixels_per_unit = 0;  // that one unit covers on screen at one unit's distance
    pb::Vec3 light;             // towards the sun, of unit length
    SkyColours sky;
    float fog_density = 0.0065f;
    pb::Vec3 sun{0.80f, 0.78f, 0.72f}, ambient_low{0.34f, 0.36f, 0.30f}, ambient_high;
    pb::Vec3 team[2] = {{1, 1, 1}, {0.1f, 0.1f, 0.1f}};
    bool staged = false;  // a stadium's light
    // The line the view keeps clear, from what it keeps in sight to where it stands.
    const pb::GameObject* sight = nullptr;
    pb::Vec3 sight_from, sight_to;
    std::array<float, 4> bulge{};  // where the net bulges (xyz) and how far (w; 0: it hangs)
    pb::Vec3 bulge_dir{0, 0, 1};
    std::vector<Item> opaque, see_through;
    // Opaque shapes larger than the stadium around them (the ground under the whole course, a
    // roof along it): drawn last, once what stands on them or under them has set the depth.
    std::vector<Item> backdrop;
    std::vector<FloorBox> floors;  // opaque boxes that do not move: where shadows fall
    std::vector<Mover> movers;
};

// Where an object's shapes go: its drawn pose and its size in the world.
struct SceneRenderer::Placement {
    const pb::GameObject* object;  // none for an extra shape
    const pb::Renderer& look;
    Mat4 pose;
    pb::Vec3 scale;
    float distance;  // from the camera
};

SceneRenderer::SceneRenderer() : frame_(std::make_unique<Frame>()) {}

bool SceneRenderer::has_particles() const {
    return std::any_of(bursts_.begin(), bursts_.end(), [](const auto& b) { return !b.second.particles.empty(); });
}

SceneRenderer::~SceneRenderer() {
    if (!glDeleteProgram) return;
    for (const LitProgram& p : lit_)
        if (p.id) glDeleteProgram(p.id);
    if (crowd_.id) glDeleteProgram(crowd_.id);
    for (unsigned p : simple_)
        if (p) glDeleteProgram(p);
    for (unsigned t : looks_)
        if (t) glDeleteTextures(1, &t);
    std::vector<Mesh*> meshes{&box_, &half_box_, &sheet_, &spectator_near_, &spectator_far_};
    for (RoundMeshes* r : {&spheres_, &cylinders_})
        for (Mesh& m : r->meshes) meshes.push_back(&m);
    for (Mesh* m : meshes) {
        if (m->vao) glDeleteVertexArrays(1, &m->vao);
        if (m->vbo) glDeleteBuffers(1, &m->vbo);
        if (m->ibo) glDeleteBuffers(1, &m->ibo);
    }
    if (simple_vao_) glDeleteVertexArrays(1, &simple_vao_);
    if (instance_vbo_) glDeleteBuffers(1, &instance_vbo_);
    if (simple_vbo_) glDeleteBuffers(1, &simple_vbo_);
}

SceneRenderer::Mesh SceneRenderer::make_mesh(const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = mesh_floats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    for (GLuint a = first_instance_attribute; a < first_instance_attribute + instance_attributes; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.count = static_cast<int>(indices.size());
    return m;
}

bool SceneRenderer::init(std::string* error) {
    auto locate = [](LitProgram& p) {
        auto loc = [&](const char* n) { return glGetUniformLocation(p.id, n); };
        p.view_proj = loc("u_view_proj");
        p.light = loc("u_light");
        p.eye = loc("u_eye");
        p.sky_top = loc("u_sky_top");
        p.sky_horizon = loc("u_sky_horizon");
        p.fog_density = loc("u_fog_density");
        p.sun = loc("u_sun");
        p.ambient_low = loc("u_ambient_low");
        p.ambient_high = loc("u_ambient_high");
        p.bulge = loc("u_bulge");
        p.bulge_dir = loc("u_bulge_dir");
        p.time = loc("u_time");
        p.cheer = loc("u_cheer");
        glUseProgram(p.id);
        glUniform1i(loc("u_look"), 0);
    };
    for (std::size_t m = 0; m < std::size(lit_); ++m) {
        LitProgram& p = lit_[m];
        p.id = build_variant(mode_defines[m], lit_vertex, lit_fragment, error);
        if (!p.id) return false;
        locate(p);
    }
    crowd_.id = build_variant("", crowd_vertex, crowd_fragment, error);
    if (!crowd_.id) return false;
    locate(crowd_);
    glUseProgram(0);
    for (int round = 0; round < 2; ++round) {
        simple_[round] = build_variant(round ? "ROUND" : "", simple_vertex, simple_fragment, error);
        if (!simple_[round]) return false;
        s_view_proj_[round] = glGetUniformLocation(simple_[round], "u_view_proj");
    }

    {
        Vertices v;
        Indices i;
        box_mesh(v, i);
        wind_outwards(v, i);
        box_ = make_mesh(v, i);
        v.clear();
        i.clear();
        half_box_mesh(v, i);
        wind_outwards(v, i);
        half_box_ = make_mesh(v, i);
        v.clear();
        i.clear();
        sheet_mesh(v, i, 12, 6);
        wind_outwards(v, i);
        sheet_ = make_mesh(v, i);
    }
    for (bool near : {true, false}) {
        Vertices v;
        Indices i;
        spectator_mesh(near, v, i);
        Mesh& m = near ? spectator_near_ : spectator_far_;
        m = make_mesh(v, i);
        // A spectator's instance is two values, not a shape's six.
        glBindVertexArray(m.vao);
        for (GLuint a = first_instance_attribute + 2; a < first_instance_attribute + instance_attributes; ++a)
            glDisableVertexAttribArray(a);
        glBindVertexArray(0);
    }
    auto round_meshes = [this](RoundMeshes& out, const auto& sides, auto shape) {
        for (const Sides& k : sides) {
            Vertices v;
            Indices i;
            shape(v, i, k);
            wind_outwards(v, i);
            out.meshes.push_back(make_mesh(v, i));
            out.from_px.push_back(k.from_radius_px);
        }
    };
    round_meshes(spheres_, sphere_sides, [](Vertices& v, Indices& i, const Sides& k) { sphere_mesh(v, i, k.rings, k.segments); });
    round_meshes(cylinders_, cylinder_sides, [](Vertices& v, Indices& i, const Sides& k) { cylinder_mesh(v, i, k.segments); });
    glGenBuffers(1, &instance_vbo_);
    glGenVertexArrays(1, &simple_vao_);
    glBindVertexArray(simple_vao_);
    glGenBuffers(1, &simple_vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, simple_vbo_);
    const GLsizei stride = simple_floats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(7 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

void SceneRenderer::draw_items(const std::vector<Item>& items) {
    if (items.empty()) return;
    instances_.resize(items.size() * instance_floats);
    float* out = instances_.data();
    for (const Item& it : items) {
        out = std::copy(it.rows.begin(), it.rows.end(), out);
        *out++ = it.color.r;
        *out++ = it.color.g;
        *out++ = it.color.b;
        *out++ = it.color.a;
        *out++ = it.size.x;
        *out++ = it.size.y;
        *out++ = it.size.z;
        *out++ = it.shine;
        *out++ = it.accent.r;
        *out++ = it.accent.g;
        *out++ = it.accent.b;
        *out++ = it.self_lit;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(), GL_STREAM_DRAW);
    // Neighbours that share a mesh and a look are one instanced draw.
    for (std::size_t first = 0; first < items.size();) {
        const Item& it = items[first];
        std::size_t end = first + 1;
        while (end < items.size() && items[end].mesh == it.mesh && items[end].mode == it.mode && items[end].look == it.look) ++end;
        const LitProgram& p = lit_[it.mode];
        if (current_ != p.id) {
            glUseProgram(p.id);
            current_ = p.id;
        }
        if (it.mode == patterned) glBindTexture(GL_TEXTURE_2D, look_texture(it.look));
        glBindVertexArray(it.mesh->vao);
        constexpr GLsizei stride = instance_floats * sizeof(float);
        const std::size_t base = first * instance_floats * sizeof(float);
        auto at = [&](std::size_t floats) { return reinterpret_cast<const void*>(base + floats * sizeof(float)); };
        for (GLuint a = 0; a < instance_attributes; ++a)
            glVertexAttribPointer(first_instance_attribute + a, 4, GL_FLOAT, GL_FALSE, stride, at(a * 4));
        glDrawElementsInstanced(GL_TRIANGLES, it.mesh->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(end - first));
        first = end;
    }
}

unsigned SceneRenderer::look_texture(int look) {
    unsigned& id = looks_[static_cast<std::size_t>(look)];
    if (id) return id;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> level = pattern_mask(look, pattern_mask_width, pattern_mask_height);
    int w = pattern_mask_width, h = pattern_mask_height;
    for (int i = 0;; ++i) {
        glTexImage2D(GL_TEXTURE_2D, i, GL_RG8, w, h, 0, GL_RG, GL_UNSIGNED_BYTE, level.data());
        if (w == 1 && h == 1) break;
        level = half_size(level, w, h);
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

void SceneRenderer::draw_simple(const std::vector<float>& vertices, const Mat4& view_projection, bool round) {
    if (vertices.empty()) return;
    const int k = round ? 1 : 0;
    glUseProgram(simple_[k]);
    current_ = simple_[k];
    glUniformMatrix4fv(s_view_proj_[k], 1, GL_FALSE, view_projection.m.data());
    glBindVertexArray(simple_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, simple_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / simple_floats));
}

void SceneRenderer::update_particles(const std::vector<std::unique_ptr<pb::GameObject>>& objects, float dt) {
    auto random = [this](float lo, float hi) {
        random_ = random_ * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(random_ >> 8) / 16777216.0f;
    };
    for (auto& [id, burst] : bursts_) burst.alive = false;
    for (const auto& o : objects) {
        const pb::Effect* e = o->effect();
        if (!e || o->destroyed()) continue;
        auto it = bursts_.find(o->id());
        if (it == bursts_.end()) {
            if (!e->playing() || !o->active_in_hierarchy()) continue;
            it = bursts_.emplace(o->id(), Burst{}).first;
        }
        Burst& b = it->second;
        b.alive = true;
        const bool on = e->playing() && e->enabled() && o->active_in_hierarchy();
        if (on) {
            // A fresh play starts with a burst; confetti comes thicker and lasts longer.
            if (e->play_count() != b.seen_plays) b.to_emit += e->confetti ? 90 : 36;
            b.to_emit += (e->confetti ? 45 : 24) * dt;
        }
        b.seen_plays = e->play_count();
        const pb::Vec3 origin = o->transform().position();
        const Frame& last = *frame_;
        for (; b.to_emit >= 1; b.to_emit -= 1) {
            if (b.particles.size() >= 400) continue;
            if (e->confetti) {
                const float pick = random(0, 3);
                const pb::Vec3 c = pick < 1 ? last.team[0] : pick < 2 ? last.team[1] : pb::Vec3{e->color.r, e->color.g, e->color.b};
                b.particles.push_back({origin + pb::Vec3{random(-2.5f, 2.5f), random(0, 1.2f), random(-0.6f, 0.6f)},
                                       {random(-2.2f, 2.2f), random(3.0f, 6.5f), random(-1.8f, 1.2f)},
                                       0, random(2.4f, 3.6f), random(0.1f, 0.16f), {c.x, c.y, c.z, e->color.a}, random(0, 6.28f)});
                continue;
            }
            b.particles.push_back({origin,
                                   {random(-1.6f, 1.6f), random(2.0f, 5.0f), random(-1.6f, 1.6f)},
                                   0,
                                   random(0.7f, 1.3f),
                                   random(0.14f, 0.3f)});
        }
        for (Particle& p : b.particles) {
            if (e->confetti) {
                // Paper: thrown up, then it drifts and flutters down slowly.
                p.velocity.y -= 6.0f * dt;
                const float drag = std::min(1.0f, dt * 2.2f);
                p.velocity = p.velocity * (1 - drag) + pb::Vec3{std::sin(p.spin * 3 + p.age * 5) * 0.9f, -1.1f, 0} * drag;
                p.spin += dt * 7;
            } else {
                p.velocity.y -= 5.5f * dt;
            }
            p.position += p.velocity * dt;
            p.age += dt;
        }
        b.particles.erase(std::remove_if(b.particles.begin(), b.particles.end(),
                                         [](const Particle& p) { return p.age >= p.life; }),
                          b.particles.end());
    }
    for (auto it = bursts_.begin(); it != bursts_.end();)
        it = it->second.alive ? std::next(it) : bursts_.erase(it);
}

void SceneRenderer::draw(const pb_engine::WorldView& world, int width, int height, float dt) {
    update_particles(world.objects(), dt);  // they fly on whether a camera sees them or not
    figures_.update(world, dt);
    frame_dt_ = dt;
    Frame& frame = *frame_;
    const bool drawn = begin_frame(world, width, height, frame);
    if (drawn) {
        stage(world, frame, dt);
        if (const pb::Camera* camera = pick_camera(world.objects()); camera && camera->sight) keep_clear(world, *camera, frame, dt);
        gather_shapes(world, frame);
        glClearColor(frame.sky.deep.x, frame.sky.deep.y, frame.sky.deep.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_sky(frame);
        light_world(frame);
        draw_opaque(frame);
        draw_crowd(frame);
        draw_backdrop(frame);
        // The passes after the opaque shapes blend over them and test depth without writing it.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        draw_shadows(frame);
        draw_see_through(frame);
        draw_particles(frame);
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }
    extras_.clear();
}

bool SceneRenderer::begin_frame(const pb_engine::WorldView& world, int width, int height, Frame& frame) {
    const auto& objects = world.objects();
    glViewport(0, 0, width, height);
    const pb::Camera* camera = pick_camera(objects);
    const pb::Color fallback{0.45f, 0.68f, 0.92f, 1};
    const pb::Color bg = camera ? camera->background : fallback;
    frame.sky = SkyColours::under(bg);
    glDepthMask(GL_TRUE);
    if (!camera || width <= 0 || height <= 0) {
        glClearColor(bg.r, bg.g, bg.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        last_view_.reset();
        animating_ = false;
        return false;
    }
    frame.objects = &objects;
    frame.aspect = static_cast<float>(width) / static_cast<float>(height);
    // A new camera (a scene loaded) starts its glide afresh.
    if (camera->object().id() != glide_camera_) {
        glide_camera_ = camera->object().id();
        glide_age_ = 0;
    } else {
        glide_age_ += frame_dt_;
    }
    gliding_ = glide_age_ < camera->glide_seconds;
    frame.view = camera_view(world, *camera, frame.aspect, glide_offset(*camera, glide_age_));
    frame.height = static_cast<float>(height);
    frame.light = pb::Vec3{-0.35f, 0.82f, -0.45f} / pb::Vec3{-0.35f, 0.82f, -0.45f}.length();
    frame.sight = nullptr;
    return true;
}

void SceneRenderer::stage(const pb_engine::WorldView& world, Frame& frame, float dt) {
    const pb::Lighting* light = nullptr;
    bool confetti = false;
    const pb::GameObject* ball = nullptr;
    for (const auto& o : world.objects()) {
        if (o->destroyed()) continue;
        if (!light && o->lighting() && o->lighting()->enabled() && o->active_in_hierarchy()) light = o->lighting();
        if (const pb::Effect* e = o->effect(); e && e->confetti && e->enabled() && o->active_in_hierarchy()) confetti = true;
        if (!ball && o->rigidbody() && o->tag() == "Player" && o->active_in_hierarchy()) ball = o.get();
    }
    frame.staged = light != nullptr;
    auto v3 = [](pb::Color c) { return pb::Vec3{c.r, c.g, c.b}; };
    frame.ambient_high = frame.sky.top * 0.6f + pb::Vec3{0.3f, 0.3f, 0.3f};
    frame.sun = {0.80f, 0.78f, 0.72f};
    frame.ambient_low = {0.34f, 0.36f, 0.30f};
    frame.fog_density = 0.0065f;
    frame.team[0] = {1, 1, 1};
    frame.team[1] = {0.1f, 0.1f, 0.1f};
    if (light) {
        frame.sky = {v3(light->sky_top), v3(light->sky_horizon), v3(light->sky_deep)};
        frame.light = light->towards_sun / light->towards_sun.length();
        frame.sun = v3(light->sun);
        frame.ambient_low = v3(light->ambient);
        frame.ambient_high = frame.sky.top * 0.45f + frame.ambient_low * 0.8f;
        frame.fog_density = light->fog;
        frame.team[0] = v3(light->team[0]);
        frame.team[1] = v3(light->team[1]);
    }
    // The goal moment: from the first confetti until the last goes. The crowd rises, the net
    // bulges where the ball met it and the view holds on it.
    const bool running = dt > 0;
    if (confetti) {
        if (moment_ < 0) {
            moment_ = 0;
            bulge_known_ = ball != nullptr;
            if (ball) bulge_at_ = world.drawn_position(*ball);
        }
        moment_ += dt;
    } else {
        moment_ = -1;
    }
    if (running) {
        clock_ += dt;
        cheer_ = confetti ? std::min(1.0f, cheer_ + dt / 0.6f) : std::max(0.0f, cheer_ - dt / 2.0f);
    }
    frame.bulge = {0, 0, 0, 0};
    if (moment_ >= 0 && bulge_known_) {
        const float push = std::min(1.0f, moment_ / 0.15f) * (0.35f + 0.3f * std::exp(-moment_ * 3));
        frame.bulge = {bulge_at_.x, bulge_at_.y, bulge_at_.z, push};
        // The view turns a little towards the net and closes in on it.
        const float hold = std::min(1.0f, moment_ / 1.2f);
        const float e = hold * hold * (3 - 2 * hold) * 0.5f;
        const pb::Vec3 f0 = frame.view.rotation.rotate({0, 0, 1});
        const pb::Vec3 to = bulge_at_ - frame.view.position;
        if (to.length() > 1) {
            pb::Vec3 f = f0 * (1 - e) + to / to.length() * e;
            f = f / f.length();
            const float yaw = std::atan2(f.x, f.z) * 180 / 3.14159265f;
            const float pitch = std::asin(std::clamp(-f.y, -1.0f, 1.0f)) * 180 / 3.14159265f;
            frame.view.rotation = pb::Quat::euler({pitch, yaw, 0});
            frame.view.fov *= 1 - 0.25f * e;
        }
    }
    // A stadium's crowd moves all the time: the frame can never stay as it was while the world runs.
    animating_ = (light != nullptr && running) || moment_ >= 0;
}

void SceneRenderer::keep_clear(const pb_engine::WorldView& world, const pb::Camera& camera, Frame& frame, float dt) {
    const pb::GameObject* subject = camera.sight;
    if (subject->destroyed() || !subject->active_in_hierarchy()) return;
    const pb::Vec3 at = world.drawn_position(*subject) + pb::Vec3{0, 0.5f, 0};
    // The solids are last frame's: they stand still, but a new scene brings its own.
    const bool same_scene = solids_of_ == world.objects().data() && solids_count_ == world.objects().size();
    static const std::vector<FloorBox> none;
    frame.view.position = clear_.place(at, frame.view.position, same_scene ? solids_ : none, dt);
    frame.sight = subject;
    frame.sight_from = at;
    frame.sight_to = frame.view.position;
}

void SceneRenderer::gather_shapes(const pb_engine::WorldView& world, Frame& frame) {
    // The view as the frame's stage and the kept-clear line have left it.
    CameraView& v = frame.view;
    v.view = Mat4::camera_view(v.position, v.rotation);
    const pb::Camera* camera = pick_camera(world.objects());
    v.projection = Mat4::perspective(v.fov, frame.aspect, std::max(0.01f, camera->near_plane),
                                     std::max(camera->near_plane + 0.1f, camera->far_plane));
    v.view_projection = v.projection * v.view;
    frame.frustum = Frustum(v.view_projection);
    frame.pixels_per_unit = frame.height / 2 / std::tan(v.fov * 3.14159265f / 360.0f);
    last_view_ = v;
    frame.opaque.clear();
    frame.backdrop.clear();
    frame.see_through.clear();
    frame.floors.clear();
    frame.movers.clear();
    near_crowd_.clear();
    far_crowd_.clear();
    solids_.clear();
    for (auto& [id, seats] : seats_) seats.alive = false;
    for (const auto& o : world.objects()) {
        const pb::Renderer* r = o->renderer();
        if (!r || !r->enabled() || o->destroyed() || !o->active_in_hierarchy()) continue;
        const pb::Transform& t = o->transform();
        const pb::Vec3 at = world.drawn_position(*o);
        Mat4 pose = Mat4::translation(at) * Mat4::rotation(t.rotation());
        if (const auto moved = figures_.adjust(world, *o)) pose = *moved * pose;
        const Placement placed{o.get(), *r, pose, t.lossy_scale(), (at - frame.view.position).length()};
        pb::Vec3 extent{};
        switch (r->shape) {
            case pb::ShapeKind::box:
                add_shape(frame, placed, {}, r->size, nullptr);
                extent = r->size;
                break;
            case pb::ShapeKind::plane: {
                const pb::Vec3 size{r->size.x, std::min(r->size.y, 0.02f), r->size.z};
                add_shape(frame, placed, {}, size, nullptr);
                extent = size;
                break;
            }
            case pb::ShapeKind::sphere: {
                const pb::Vec3 size{r->size.x, r->size.x, r->size.x};
                add_shape(frame, placed, {}, size, &spheres_);
                extent = size;
                break;
            }
            case pb::ShapeKind::cylinder: {
                const pb::Vec3 size{r->size.x, r->size.y, r->size.x};
                add_shape(frame, placed, {}, size, &cylinders_);
                extent = size;
                break;
            }
            case pb::ShapeKind::capsule: {
                const float d = r->size.x, body = std::max(0.0f, r->size.y - d);
                add_shape(frame, placed, {}, {d, body, d}, &cylinders_);
                for (float end : {-0.5f, 0.5f}) add_shape(frame, placed, {0, end * body, 0}, {d, d, d}, &spheres_);
                extent = {d, std::max(r->size.y, d), d};
                break;
            }
        }
        if (o->rigidbody() && r->casts_shadow) {
            const pb::Vec3 f = t.rotation().rotate({0, 0, 1});
            frame.movers.push_back({at, extent.scaled(placed.scale), std::atan2(f.x, f.z)});
        }
    }
    for (const ExtraShape& x : extras_) {
        pb::Renderer look;
        look.shape = x.shape;
        look.size = x.size;
        look.color = x.color;
        look.material = x.material;
        const pb::Vec3 at{x.pose.m[12], x.pose.m[13], x.pose.m[14]};
        const Placement placed{nullptr, look, x.pose, {1, 1, 1}, (at - frame.view.position).length()};
        const bool box = x.shape == pb::ShapeKind::box || x.shape == pb::ShapeKind::plane;
        const pb::Vec3 size = x.shape == pb::ShapeKind::sphere ? pb::Vec3{x.size.x, x.size.x, x.size.x} : x.size;
        const RoundMeshes* round = box ? nullptr : x.shape == pb::ShapeKind::sphere ? &spheres_ : &cylinders_;
        const Mat4 model = placed.pose * Mat4::scale(drawable_size(size));
        add_item(frame, placed, model, drawable_size(size), round);
    }
    for (auto it = seats_.begin(); it != seats_.end();) it = it->second.alive ? std::next(it) : seats_.erase(it);
    solids_of_ = world.objects().data();
    solids_count_ = world.objects().size();
}

void SceneRenderer::add_shape(Frame& frame, const Placement& object, pb::Vec3 offset, pb::Vec3 size,
                              const RoundMeshes* round) {
    const pb::Renderer& r = object.look;
    const bool box = round == nullptr;
    const pb::Vec3 world_size = drawable_size(size.scaled(object.scale));
    const Mat4 model = object.pose * Mat4::translation(offset.scaled(object.scale)) * Mat4::scale(world_size);
    const bool see_through = r.color.a < 0.999f || r.material == pb::Material::net;
    if (!see_through && !object.object->rigidbody() && box) {
        const FloorBox bounds = box_bounds(model);
        frame.floors.push_back(bounds);
        // What a kept-clear view will not sit inside: a solid block that stands still.
        if (std::min({std::fabs(world_size.x), std::fabs(world_size.y), std::fabs(world_size.z)}) >= 0.9f &&
            !may_move(*object.object))
            solids_.push_back(bounds);
    }
    if (r.material == pb::Material::crowd && box) {
        // The spectators cost nothing out of view: their block is culled before they are seated.
        if (frame.frustum.sees({model.m[12], model.m[13], model.m[14]}, world_size.length() / 2 + 1)) add_crowd(frame, *object.object, model);
    }
    add_item(frame, object, model, world_size, round);
}

void SceneRenderer::add_item(Frame& frame, const Placement& object, const Mat4& model, pb::Vec3 world_size,
                             const RoundMeshes* round) {
    const pb::Renderer& r = object.look;
    const bool box = round == nullptr;
    bool see_through = r.color.a < 0.999f || r.material == pb::Material::net;
    // Shapes wholly outside the view (behind the camera on a long course) cost no draw.
    const pb::Vec3 centre{model.m[12], model.m[13], model.m[14]};
    const float radius = world_size.length() / 2;
    if (!frame.frustum.sees(centre, radius)) return;
    const Mesh* mesh = &box_;
    if (!box) {
        // Reckoned at the shape's nearest point, so that an end turned to the camera is not short of sides.
        const float half = std::max({std::fabs(world_size.x), std::fabs(world_size.y), std::fabs(world_size.z)}) / 2;
        const float nearest = std::max(object.distance - half, 0.01f);
        mesh = &round->for_radius(std::fabs(world_size.x) / 2 * frame.pixels_per_unit / nearest);
    }
    const MaterialLook look = look_of(r.material);
    pb::Color colour = r.color;
    // The seats, darker than the shirts above them; far off, where no one is drawn, they are the crowd.
    if (r.material == pb::Material::crowd) colour = {r.color.r * 0.6f, r.color.g * 0.6f, r.color.b * 0.6f, r.color.a};
    // A moving part or a thin one that the line of sight passes through is seen through.
    if (frame.sight && object.object && !see_through && radius < 6 && !within(*object.object, frame.sight) &&
        crosses(model, frame.sight_from, frame.sight_to)) {
        colour.a = 0.28f;
        see_through = true;
    }
    // Near first means by the nearest point of a long shape, not its middle: a stand or a roof
    // that runs the length of the course hides what lies behind it, and drawn early it saves
    // their pixels.
    float distance = object.distance;
    if (radius > 8) {
        const FloorBox b = box_bounds(model);
        const pb::Vec3 eye = frame.view.position;
        const pb::Vec3 nearest{std::clamp(eye.x, b.lo.x, b.hi.x), std::clamp(eye.y, b.lo.y, b.hi.y), std::clamp(eye.z, b.lo.z, b.hi.z)};
        distance = (nearest - eye).length();
    }
    Item item{mesh, {}, colour, look.mode, world_size, distance};
    item.shine = look.shine;
    item.self_lit = look.self_lit;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) item.rows[static_cast<std::size_t>(row * 4 + col)] = model.at(row, col);
    if (item.mode == net) {
        if (box) item.mesh = &sheet_;
        else item.mode = lit;
        if (box && frame.bulge[3] > 0) {
            // Out through the sheet, away from the view, at the point the ball meets it.
            pb::Vec3 axis[3];
            int thin = 0;
            for (int k = 0; k < 3; ++k) {
                axis[k] = {model.at(0, k), model.at(1, k), model.at(2, k)};
                if (axis[k].length() < axis[thin].length()) thin = k;
            }
            pb::Vec3 n = axis[thin] / std::max(axis[thin].length(), 1e-6f);
            if (n.dot(centre - frame.view.position) < 0) n = -n;
            const pb::Vec3 at{frame.bulge[0], frame.bulge[1], frame.bulge[2]};
            const pb::Vec3 on = at + n * n.dot(centre - at);
            frame.bulge = {on.x, on.y, on.z, frame.bulge[3]};
            frame.bulge_dir = n;
        }
    }
    if (round == &spheres_ && r.shape == pb::ShapeKind::sphere && !r.pattern.empty()) {
        item.look = pattern_index(r.pattern);
        if (item.look >= 0) {
            item.mode = patterned;
            item.accent = r.accent;
        }
    }
    if (see_through && item.mode == grass) item.mode = lit;  // grass is always opaque
    // A see-through box shows its inside too; an opaque one, three faces at most. A mirrored one
    // (a negative size) winds its faces the other way and keeps the whole box.
    if (!see_through && item.mesh == &box_) {
        const pb::Vec3 x{model.at(0, 0), model.at(1, 0), model.at(2, 0)}, y{model.at(0, 1), model.at(1, 1), model.at(2, 1)},
            z{model.at(0, 2), model.at(1, 2), model.at(2, 2)};
        if (x.cross(y).dot(z) > 0) item.mesh = &half_box_;
    }
    (see_through ? frame.see_through : radius > backdrop_radius ? frame.backdrop : frame.opaque).push_back(item);
}

void SceneRenderer::add_crowd(Frame& frame, const pb::GameObject& block, const Mat4& model) {
    Seats& seats = seats_[block.id()];
    std::array<float, 12> placed{};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) placed[static_cast<std::size_t>(row * 4 + col)] = model.at(row, col);
    if (seats.spectators.empty() || placed != seats.placed) {
        seats.spectators.clear();
        const pb::Color c = block.renderer()->color;
        seat_spectators(model, {c.r, c.g, c.b}, frame.team, seats.spectators);
        seats.placed = placed;
    }
    seats.alive = true;
    // Near rows get every face; far ones, the faces a distant eye still tells apart.
    const FloorBox b = box_bounds(model);
    const pb::Vec3 eye = frame.view.position;
    const pb::Vec3 nearest{std::clamp(eye.x, b.lo.x, b.hi.x), std::clamp(eye.y, b.lo.y, b.hi.y), std::clamp(eye.z, b.lo.z, b.hi.z)};
    const float block_distance = (nearest - eye).length();
    if (block_distance > spectator_far) return;
    const float near2 = spectator_near * spectator_near, far2 = spectator_far * spectator_far;
    // A block wholly in view and wholly between the two distances goes in whole.
    float farthest = 0;
    for (int i = 0; i < 8; ++i) {
        const pb::Vec3 c{(i & 1) ? b.hi.x : b.lo.x, (i & 2) ? b.hi.y : b.lo.y, (i & 4) ? b.hi.z : b.lo.z};
        farthest = std::max(farthest, (c - eye).length());
    }
    const pb::Vec3 centre = (b.lo + b.hi) / 2;
    if (block_distance >= spectator_near && farthest + 1 < spectator_far &&
        frame.frustum.holds(centre, (b.hi - b.lo).length() / 2 + 1)) {
        far_crowd_.insert(far_crowd_.end(), seats.spectators.begin(), seats.spectators.end());
        return;
    }
    for (const Spectator& s : seats.spectators) {
        const pb::Vec3 d = s.position - eye;
        const float d2 = d.dot(d);
        if (d2 > far2 || !frame.frustum.sees(s.position + pb::Vec3{0, 0.4f, 0}, 0.6f)) continue;
        (d2 < near2 ? near_crowd_ : far_crowd_).push_back(s);
    }
}

void SceneRenderer::draw_crowd(const Frame& frame) {
    spectators_drawn_ = near_crowd_.size() + far_crowd_.size();
    if (spectators_drawn_ == 0) return;
    glUseProgram(crowd_.id);
    current_ = crowd_.id;
    const LitProgram& p = crowd_;
    const CameraView& view = frame.view;
    glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, view.view_projection.m.data());
    glUniform3f(p.light, frame.light.x, frame.light.y, frame.light.z);
    glUniform3f(p.eye, view.position.x, view.position.y, view.position.z);
    glUniform3f(p.sky_horizon, frame.sky.horizon.x, frame.sky.horizon.y, frame.sky.horizon.z);
    glUniform1f(p.fog_density, frame.fog_density);
    glUniform3f(p.sun, frame.sun.x, frame.sun.y, frame.sun.z);
    glUniform3f(p.ambient_low, frame.ambient_low.x, frame.ambient_low.y, frame.ambient_low.z);
    glUniform3f(p.ambient_high, frame.ambient_high.x, frame.ambient_high.y, frame.ambient_high.z);
    glUniform1f(p.time, std::fmod(clock_, 1000.0f));
    glUniform1f(p.cheer, cheer_ * cheer_ * (3 - 2 * cheer_));
    static_assert(sizeof(Spectator) == 8 * sizeof(float));
    instances_.resize((near_crowd_.size() + far_crowd_.size()) * 8);
    // An empty list may have no storage at all, and memcpy takes no null pointer even for no bytes.
    if (!near_crowd_.empty()) std::memcpy(instances_.data(), near_crowd_.data(), near_crowd_.size() * sizeof(Spectator));
    if (!far_crowd_.empty())
        std::memcpy(instances_.data() + near_crowd_.size() * 8, far_crowd_.data(), far_crowd_.size() * sizeof(Spectator));
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(float)), instances_.data(), GL_STREAM_DRAW);
    // Faces turned away are hidden behind the fronts, and a near spectator shows a few of its
    // twelve: llvmpipe need not rasterise the rest.
    solid_state();
    std::size_t first = 0;
    for (const auto& [mesh, count] : {std::pair{&spectator_near_, near_crowd_.size()}, std::pair{&spectator_far_, far_crowd_.size()}}) {
        if (count > 0) {
            glBindVertexArray(mesh->vao);
            constexpr GLsizei stride = 8 * sizeof(float);
            for (GLuint a = 0; a < 2; ++a)
                glVertexAttribPointer(first_instance_attribute + a, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>((first * 8 + a * 4) * sizeof(float)));
            glDrawElementsInstanced(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
        }
        first += count;
    }
    glDisable(GL_CULL_FACE);
}

// The clear colour is the deep haze below the horizon; the sky above it and a band of haze just
// under it are drawn as a coarse strip coloured on the CPU. A software rasteriser pays for every
// pixel of a pass, so the pass covers no more than the gradients do.
void SceneRenderer::draw_sky(const Frame& frame) {
    // First, with no depth test: writing the strip under the world costs llvmpipe less than
    // testing every pixel of it against the world's depth afterwards (level 41: 2 ms a frame).
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    const ScreenRays rays(frame.view, frame.aspect);
    scratch_.clear();
    if (rays.up.y > 0) {
        const float hl = rays.horizon_y(-1), hr = rays.horizon_y(1);
        // The sky from the horizon up, then the haze from where it is darkest up to the horizon.
        if (std::min(hl, hr) < 1) {
            const SkyBand above{.left_from = hl, .left_to = 1, .right_from = hr, .right_to = 1, .rows = 14, .bunched = true};
            add_sky_band(above, rays, frame.sky, scratch_);
        }
        if (std::max(hl, hr) > -1) {
            const SkyBand haze{.left_from = rays.haze_end(-1, hl), .left_to = hl, .right_from = rays.haze_end(1, hr),
                               .right_to = hr, .rows = 6, .bunched = false};
            add_sky_band(haze, rays, frame.sky, scratch_);
        }
    }
    draw_simple(scratch_, Mat4{}, false);
}

void SceneRenderer::light_world(const Frame& frame) {
    const CameraView& view = frame.view;
    const SkyColours& sky = frame.sky;
    glActiveTexture(GL_TEXTURE0);
    for (const LitProgram& p : lit_) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.view_proj, 1, GL_FALSE, view.view_projection.m.data());
        glUniform3f(p.light, frame.light.x, frame.light.y, frame.light.z);
        glUniform3f(p.eye, view.position.x, view.position.y, view.position.z);
        glUniform3f(p.sky_top, sky.top.x, sky.top.y, sky.top.z);
        glUniform3f(p.sky_horizon, sky.horizon.x, sky.horizon.y, sky.horizon.z);
        glUniform1f(p.fog_density, frame.fog_density);
        glUniform3f(p.sun, frame.sun.x, frame.sun.y, frame.sun.z);
        glUniform3f(p.ambient_low, frame.ambient_low.x, frame.ambient_low.y, frame.ambient_low.z);
        glUniform3f(p.ambient_high, frame.ambient_high.x, frame.ambient_high.y, frame.ambient_high.z);
        if (p.bulge >= 0) {
            glUniform4f(p.bulge, frame.bulge[0], frame.bulge[1], frame.bulge[2], frame.bulge[3]);
            glUniform3f(p.bulge_dir, frame.bulge_dir.x, frame.bulge_dir.y, frame.bulge_dir.z);
        }
    }
    current_ = lit_[std::size(lit_) - 1].id;
}

// Opaque shapes in runs of one look and mesh (grass first: the course in front covers most of the
// screen), nearest first within a run, so hidden pixels fail the depth test before they are shaded.
void SceneRenderer::draw_opaque(Frame& frame) {
    solid_state();
    auto rank = [](int mode) { return mode == grass ? 0 : mode == lit ? 1 : 2; };
    std::sort(frame.opaque.begin(), frame.opaque.end(), [&](const Item& a, const Item& b) {
        if (rank(a.mode) != rank(b.mode)) return rank(a.mode) < rank(b.mode);
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.look != b.look) return a.look < b.look;
        return a.distance < b.distance;
    });
    draw_items(frame.opaque);
    glDisable(GL_CULL_FACE);
}

// Most of the ground under a course lies behind the pitch, the stands and the crowd: drawn after
// them, its hidden pixels fail the depth test and are not shaded or written.
void SceneRenderer::draw_backdrop(Frame& frame) {
    if (frame.backdrop.empty()) return;
    solid_state();
    std::sort(frame.backdrop.begin(), frame.backdrop.end(), [](const Item& a, const Item& b) { return a.distance < b.distance; });
    draw_items(frame.backdrop);
    glDisable(GL_CULL_FACE);
}

// A soft disc on the highest floor top below each moving body, smaller and fainter the higher it is.
void SceneRenderer::draw_shadows(const Frame& frame) {
    scratch_.clear();
    floor_grid_.build(frame.floors);
    for (const Mover& m : frame.movers) {
        const std::optional<float> below = floor_grid_.top_below(m.position.x, m.position.y, m.position.z);
        if (!below) continue;
        const float top = *below;
        const float height_above = std::max(0.0f, m.position.y - m.extent.y / 2 - top);
        const float fade = std::clamp(1.0f - height_above / 6.0f, 0.0f, 1.0f);
        if (fade <= 0) continue;
        const float k = 1.25f / (1.0f + height_above * 0.25f);
        const float hx = std::max(0.05f, m.extent.x * k) / 2, hz = std::max(0.05f, m.extent.z * k) / 2;
        const float cs = std::cos(m.yaw), sn = std::sin(m.yaw);
        const float corners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            const float lx = c[0] * hx, lz = c[1] * hz;
            const pb::Vec3 p{m.position.x + lx * cs + lz * sn, top + 0.015f, m.position.z - lx * sn + lz * cs};
            scratch_.insert(scratch_.end(), {p.x, p.y, p.z, 0.05f, 0.08f, 0.05f, 0.5f * fade, c[0] * 0.5f, c[1] * 0.5f});
        }
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2, -2);
    draw_simple(scratch_, frame.view.view_projection, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

// Farthest first, so that each blends over what lies behind it.
void SceneRenderer::draw_see_through(Frame& frame) {
    std::sort(frame.see_through.begin(), frame.see_through.end(),
              [](const Item& a, const Item& b) { return a.distance > b.distance; });
    draw_items(frame.see_through);
}

// Soft squares facing the camera, fading as they age, in the scene order of their effects.
void SceneRenderer::draw_particles(const Frame& frame) {
    const pb::Vec3 pr = frame.view.rotation.rotate({1, 0, 0}), pu = frame.view.rotation.rotate({0, 1, 0});
    scratch_.clear();
    for (const auto& o : *frame.objects) {
        const pb::Effect* e = o->effect();
        auto it = e ? bursts_.find(o->id()) : bursts_.end();
        if (it == bursts_.end()) continue;
        for (const Particle& p : it->second.particles) {
            const pb::Color c = e->confetti ? p.color : e->color;
            const float a = e->confetti ? c.a * std::min(1.0f, (p.life - p.age) * 2) : c.a * (1.0f - p.age / p.life);
            const float corners[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
            // A paper square turns as it falls; seen edge on it is a sliver. Local (0, 0) keeps
            // it square-edged in the soft-disc program.
            const float turn = e->confetti ? 0.15f + 0.85f * std::fabs(std::cos(p.spin)) : 1;
            for (const auto& k : corners) {
                const pb::Vec3 q = p.position + (pr * (k[0] * turn) + pu * k[1]) * p.size;
                const float lx = e->confetti ? 0 : k[0], ly = e->confetti ? 0 : k[1];
                scratch_.insert(scratch_.end(), {q.x, q.y, q.z, c.r, c.g, c.b, a, lx, ly});
            }
        }
    }
    draw_simple(scratch_, frame.view.view_projection, true);
}

}  // namespace pb_frontend
