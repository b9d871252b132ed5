#include "frontend/ball_patterns.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/components.h"

namespace pb_frontend {
namespace {

constexpr float pi = 3.14159265358979f;
constexpr float golden = 1.61803398875f;

float smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A square wave of period 1, accent on the first half, its edges softened over `soft` periods so
// the mask filters without stair steps.
float square(float v, float soft) {
    const float f = v - std::floor(v);
    const float edge = std::min({f, std::fabs(f - 0.5f), 1 - f});
    const float k = smooth(0, soft, edge) * 0.5f;
    return f < 0.5f ? 0.5f + k : 0.5f - k;
}

float mix_xor(float a, float b) { return a * (1 - b) + b * (1 - a); }

pb::Vec3 unit(pb::Vec3 v) { return v / v.length(); }

// The truncated icosahedron: pentagons over the 12 corners of an icosahedron, hexagons over its
// 20 faces. A direction belongs to the face whose plane its ray meets first, so the centres are
// weighted by their face's distance from the middle (edge 1: pentagons 2.3274, hexagons 2.2673).
struct Panels {
    std::array<pb::Vec3, 12> pentagons;
    std::array<pb::Vec3, 20> hexagons;
    Panels() {
        int p = 0, h = 0;
        for (float a : {-1.0f, 1.0f})
            for (float b : {-golden, golden}) {
                pentagons[p++] = unit({0, a, b});
                pentagons[p++] = unit({a, b, 0});
                pentagons[p++] = unit({b, 0, a});
            }
        for (float a : {-1.0f, 1.0f})
            for (float b : {-1.0f, 1.0f})
                for (float c : {-1.0f, 1.0f}) hexagons[h++] = unit({a, b, c});
        // The face centres of the icosahedron above: the matching dodecahedron's corners.
        for (float a : {-1.0f / golden, 1.0f / golden})
            for (float b : {-golden, golden}) {
                hexagons[h++] = unit({0, b, a});
                hexagons[h++] = unit({a, 0, b});
                hexagons[h++] = unit({b, a, 0});
            }
    }
};

PatternTexel classic(pb::Vec3 d) {
    static const Panels panels;
    float best = -2, second = -2;
    bool pentagon = false, second_pentagon = false;
    auto consider = [&](const pb::Vec3& c, float inv_height, bool is_pentagon) {
        const float s = d.dot(c) * inv_height;
        if (s > best) {
            second = best;
            second_pentagon = pentagon;
            best = s;
            pentagon = is_pentagon;
        } else if (s > second) {
            second = s;
            second_pentagon = is_pentagon;
        }
    };
    for (const pb::Vec3& c : panels.pentagons) consider(c, 1 / 2.3274f, true);
    for (const pb::Vec3& c : panels.hexagons) consider(c, 1 / 2.2673f, false);
    // The seam: where the two nearest panels nearly tie. A score gap of 0.0019 is about one texel
    // of a 512-wide mask. Across a pentagon's edge the accent fades under the seam.
    const float gap = best - second;
    float accent = pentagon ? 1.0f : 0.0f;
    if (pentagon != second_pentagon) {
        const float k = 0.5f * smooth(0, 0.004f, gap);
        accent = pentagon ? 0.5f + k : 0.5f - k;
    }
    return {accent, 0.45f + 0.55f * smooth(0.0012f, 0.006f, gap)};
}

PatternTexel dots(pb::Vec3 d) {
    // Thirty dots spread evenly on a golden-angle spiral.
    static const auto centres = [] {
        std::array<pb::Vec3, 30> c{};
        for (std::size_t i = 0; i < c.size(); ++i) {
            const float y = 1 - (static_cast<float>(i) + 0.5f) * 2 / static_cast<float>(c.size());
            const float r = std::sqrt(1 - y * y), a = static_cast<float>(i) * pi * (3 - std::sqrt(5.0f));
            c[i] = {r * std::cos(a), y, r * std::sin(a)};
        }
        return c;
    }();
    float nearest = -1;
    for (const pb::Vec3& c : centres) nearest = std::max(nearest, d.dot(c));
    const float angle = std::acos(std::clamp(nearest, -1.0f, 1.0f));
    return {1 - smooth(0.19f, 0.215f, angle), 1};
}

PatternTexel star(pb::Vec3 d) {
    // A five-pointed star on each of the two faces along z, point up, drawn in a plane where the
    // equator lies at radius 1.
    const float px = d.x / (1 + std::fabs(d.z)), py = d.y / (1 + std::fabs(d.z));
    const float r = std::sqrt(px * px + py * py);
    const float sector = 2 * pi / 5;
    float a = std::atan2(py, px) - pi / 2;
    a = a - sector * std::floor(a / sector);
    const float t = std::fabs(a - sector / 2);  // 0 at an inner corner, sector / 2 at a point
    const float outer = 0.62f, inner = outer * 0.4f;
    const float qx = r * std::cos(sector / 2 - t), qy = r * std::sin(sector / 2 - t);
    // Edge from the point (outer, 0) to the inner corner; positive inside.
    const float ex = inner * std::cos(sector / 2) - outer, ey = inner * std::sin(sector / 2);
    const float inside = (ex * qy - ey * (qx - outer)) / std::sqrt(ex * ex + ey * ey);
    return {smooth(-0.008f, 0.008f, inside), 1};
}

}  // namespace

int pattern_count() { return static_cast<int>(std::size(pb::render_patterns)); }

int pattern_index(std::string_view name) {
    for (int i = 0; i < pattern_count(); ++i)
        if (name == pb::render_patterns[i]) return i;
    return -1;
}

PatternTexel pattern_at(int index, pb::Vec3 direction) {
    const float n = direction.length();
    if (n <= 0 || index < 0 || index >= pattern_count()) return {0, 1};
    const pb::Vec3 d = direction / n;
    auto longitude = [&] { return std::atan2(d.z, d.x); };
    auto from_top = [&] { return std::acos(std::clamp(d.y, -1.0f, 1.0f)); };
    switch (index) {
        case 0: return classic(d);
        case 1: {  // three narrow stripes
            float a = 0;
            for (float c : {-0.56f, 0.0f, 0.56f}) a = std::max(a, 1 - smooth(0.085f, 0.1f, std::fabs(d.x - c)));
            return {a, 1};
        }
        case 2: return {square((d.y + 1) * 1.5f, 0.03f), 1};  // six wide hoops
        case 3: return {mix_xor(smooth(-0.02f, 0.02f, d.x), smooth(-0.02f, 0.02f, d.z)), 1};
        case 4: return dots(d);
        case 5: return star(d);
        case 6: return {mix_xor(square(longitude() * 4 / (2 * pi), 0.02f), square(from_top() * 2 / pi, 0.02f)), 1};
        case 7: return {square((longitude() + 2.2f * from_top()) * 3 / (2 * pi), 0.02f), 1};
        default: return {0, 1};
    }
}

std::vector<std::uint8_t> pattern_mask(int index, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 2);
    std::vector<float> cos_ph(static_cast<std::size_t>(width)), sin_ph(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const float ph = 2 * pi * (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
        cos_ph[static_cast<std::size_t>(x)] = std::cos(ph);
        sin_ph[static_cast<std::size_t>(x)] = std::sin(ph);
    }
    std::size_t k = 0;
    for (int y = 0; y < height; ++y) {
        const float th = pi * (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
        const float st = std::sin(th), ct = std::cos(th);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const PatternTexel t = pattern_at(index, {st * cos_ph[x], ct, st * sin_ph[x]});
            out[k++] = static_cast<std::uint8_t>(std::lround(std::clamp(t.accent, 0.0f, 1.0f) * 255));
            out[k++] = static_cast<std::uint8_t>(std::lround(std::clamp(t.shade, 0.0f, 1.0f) * 255));
        }
    }
    return out;
}

std::vector<std::uint8_t> half_size(const std::vector<std::uint8_t>& texels, int width, int height) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2);
    auto at = [&](int x, int y, int c) {
        x = std::min(x, width - 1);
        y = std::min(y, height - 1);
        return static_cast<int>(texels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 2 +
                                       static_cast<std::size_t>(c)]);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 2; ++c) {
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 2 +
                    static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

}  // namespace pb_frontend
