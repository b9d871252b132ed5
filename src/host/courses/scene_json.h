// The pieces of scene JSON the generator writes. Every number is rounded to the millimetre (or the
// thousandth) before it is written, so a course prints the same bytes wherever it is generated.
#pragma once

#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace pb_courses {

[[nodiscard]] inline double round3(double v) {
    const double r = std::round(v * 1000) / 1000;
    return r == 0 ? 0.0 : r;  // no "-0.0" in a file
}

[[nodiscard]] inline nlohmann::json vec3(std::array<double, 3> v) {
    return nlohmann::json::array({round3(v[0]), round3(v[1]), round3(v[2])});
}

// A box the runner can stand and jump on.
[[nodiscard]] inline nlohmann::json ground_box(const std::string& name, std::array<double, 3> position,
                                              std::array<double, 3> size, const std::string& color) {
    return {{"name", name},
            {"tag", "Ground"},
            {"position", vec3(position)},
            {"collider", {{"shape", "box"}, {"size", vec3(size)}, {"friction", 0.6}}},
            {"render", {{"shape", "box"}, {"size", vec3(size)}, {"color", color}}}};
}

// A box that costs health on contact.
[[nodiscard]] inline nlohmann::json hazard_box(const std::string& name, std::array<double, 3> position,
                                              std::array<double, 3> size, const std::string& color) {
    return {{"name", name},
            {"tag", "engel"},
            {"position", vec3(position)},
            {"collider", {{"shape", "box"}, {"size", vec3(size)}}},
            {"render", {{"shape", "box"}, {"size", vec3(size)}, {"color", color}}}};
}

// Something to see only.
[[nodiscard]] inline nlohmann::json render_box(const std::string& name, std::array<double, 3> position,
                                              std::array<double, 3> size, const std::string& color,
                                              bool shadow = true) {
    nlohmann::json render = {{"shape", "box"}, {"size", vec3(size)}, {"color", color}};
    if (!shadow) render["shadow"] = false;
    return {{"name", name}, {"position", vec3(position)}, {"render", render}};
}

// A stretch of the pitch, drawn as grass.
[[nodiscard]] inline nlohmann::json grass_box(const std::string& name, std::array<double, 3> position,
                                             std::array<double, 3> size, const std::string& color) {
    nlohmann::json box = render_box(name, position, size, color);
    box["render"]["material"] = "grass";
    return box;
}

// A surface that ends the run (1.5 s after the runner touches it), wired to the level's panels.
[[nodiscard]] inline nlohmann::json failure_surface(const std::string& name, std::array<double, 3> position,
                                                   std::array<double, 3> size, const std::string& color) {
    return {{"name", name},
            {"position", vec3(position)},
            {"collider", {{"shape", "box"}, {"size", vec3(size)}}},
            {"render", {{"shape", "box"}, {"size", vec3(size)}, {"color", color}}},
            {"components", nlohmann::json::array({{{"type", "bitme"},
                                                   {"fields", {{"düdük", "Düdük"},
                                                               {"antrenman_basarisiz", "antrenman_basarisiz"},
                                                               {"pause", "PauseButton"},
                                                               {"play", "PlayButton"}}}}})}};
}

[[nodiscard]] inline nlohmann::json prefab_use(const std::string& prefab, const std::string& name,
                                              std::array<double, 3> position) {
    return {{"name", name}, {"prefab", prefab}, {"position", vec3(position)}};
}

}  // namespace pb_courses
