/*
 * Reads the looks, kinds and pools of the section file into three maps and answers lookups from
 * them. Loading is strict: the first bad entry refuses the whole file with a message. The lookups
 * are lenient: an unknown name gives null, zero or an empty list, so callers must check where that
 * matters.
 */
#include "host/courses/section_catalogue.h"

#include <nlohmann/json.hpp>

#include "base/json_file.h"
#include "host/courses/course_sections.h"
#include "host/make_game.h"

namespace pb_courses {

namespace {

using nlohmann::json;

// Names the key and its place in the message, which the JSON library's own exception would not do
// with this file's label.
std::string text(const json& j, const char* key, const std::string& where) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) throw std::runtime_error(where + ": \"" + key + "\" must be a string");
    return it->get<std::string>();
}

}  // namespace

std::optional<SectionCatalogue> SectionCatalogue::load(const std::filesystem::path& file, std::string* error) {
    std::string why;
    const auto doc = pb_base::read_json_file(file, pb_base::JsonLimits{}, &why);
    const std::string label = file.filename().string();
    if (!doc) {
        if (error) *error = label + ": " + why;
        return std::nullopt;
    }
    SectionCatalogue c;
    try {
        for (const auto& [league, l] : doc->at("looks").items()) {
            const std::string where = label + ": looks." + league;
            LeagueLook look;
            look.sky = text(l, "sky", where);
            look.under = text(l, "under", where);
            look.grass = text(l, "grass", where);
            // A list that is too short throws here; entries beyond the third, or beyond the second
            // flag, are ignored.
            for (std::size_t i = 0; i < 3; ++i) look.crowd[i] = l.at("crowd").at(i).get<std::string>();
            for (std::size_t i = 0; i < 2; ++i) look.flags[i] = l.at("flags").at(i).get<std::string>();
            look.shirt = text(l, "shirt", where);
            look.shorts = text(l, "shorts", where);
            look.keeper = text(l, "keeper", where);
            c.looks_[league] = look;
        }
        for (const auto& [name, k] : doc->at("kinds").items()) {
            if (!buildable(name)) throw std::runtime_error(label + ": kinds." + name + ": no section of that kind can be built");
            KindEntry e;
            e.name = name;
            e.hazards = k.at("hazards").get<int>();
            for (const auto& [p, ends] : k.at("params").items()) {
                // Both ends must be numbers, but the first may be the larger, for a value that
                // shrinks as levels get harder.
                if (!ends.is_array() || ends.size() != 2 || !ends[0].is_number() || !ends[1].is_number())
                    throw std::runtime_error(label + ": kinds." + name + "." + p + " must be [easiest, hardest]");
                e.params[p] = {ends[0].get<double>(), ends[1].get<double>()};
            }
            c.kinds_[name] = e;
        }
        // Pools come after the kinds because each name is checked against the kinds already read.
        // A name listed twice is kept twice.
        for (const auto& [group, list] : doc->at("pools").items())
            for (const auto& k : list) {
                const std::string name = k.get<std::string>();
                if (!c.kinds_.count(name)) throw std::runtime_error(label + ": pools." + group + ": no kind \"" + name + "\"");
                c.pools_[group].push_back(name);
            }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return c;
}

const SectionCatalogue& SectionCatalogue::shipped() {
    // Built on the first call and kept for the run. If loading throws, nothing is kept and the
    // next call tries again.
    static const SectionCatalogue catalogue = [] {
        std::string error;
        auto c = load(pb_host::assets_dir() / "courses" / "sections.json", &error);
        if (!c) throw std::runtime_error(error);
        return *c;
    }();
    return catalogue;
}

const LeagueLook* SectionCatalogue::look(const std::string& league) const {
    const auto it = looks_.find(league);
    return it == looks_.end() ? nullptr : &it->second;
}

const KindEntry* SectionCatalogue::kind(const std::string& name) const {
    const auto it = kinds_.find(name);
    return it == kinds_.end() ? nullptr : &it->second;
}

// Interpolates linearly between the two ends: ends 2 and 6 at difficulty 0.25 give 2 + 4 * 0.25 =
// 3. Difficulty is clamped first, so 1.4 gives 6. An unknown kind or parameter gives 0, which a
// caller cannot tell from a real 0.
double SectionCatalogue::value(const std::string& kind, const std::string& param, double difficulty) const {
    const KindEntry* k = this->kind(kind);
    if (!k) return 0;
    const auto it = k->params.find(param);
    if (it == k->params.end()) return 0;
    const double d = difficulty < 0 ? 0 : difficulty > 1 ? 1 : difficulty;
    return it->second[0] + (it->second[1] - it->second[0]) * d;
}

const std::vector<std::string>& SectionCatalogue::pool(const std::string& group) const {
    // The function returns a reference, so the empty answer needs an object that outlives the
    // call.
    static const std::vector<std::string> none;
    const auto it = pools_.find(group);
    return it == pools_.end() ? none : it->second;
}

// The names come out sorted, as the map keeps its keys in order.
std::vector<std::string> SectionCatalogue::kind_names() const {
    std::vector<std::string> names;
    for (const auto& [name, k] : kinds_) names.push_back(name);
    return names;
}

}  // namespace pb_courses
