// The section catalogue as data (assets/courses/sections.json): the look of each league, and for
// each kind of section its tunable values from the easiest level (difficulty 0) to the hardest (1)
// and the number of hazards it brings; the pools a generated course draws its kinds from.
// The geometry of a kind is code (course_sections.cpp); a kind the code cannot build is refused
// when the catalogue loads.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pb_courses {

// The per-league look of a generated scene: its one table, so that looks are changed in one place.
struct LeagueLook {
    std::string sky, under, grass;
    std::array<std::string, 3> crowd;
    std::array<std::string, 2> flags;
    std::string shirt, shorts, keeper;
};

struct KindEntry {
    std::string name;
    int hazards = 0;
    std::map<std::string, std::array<double, 2>> params;  // name -> value at difficulty 0 and at 1
};

class SectionCatalogue {
public:
    [[nodiscard]] static std::optional<SectionCatalogue> load(const std::filesystem::path& file, std::string* error);
    // The catalogue of the game's assets, read once.
    [[nodiscard]] static const SectionCatalogue& shipped();

    [[nodiscard]] const LeagueLook* look(const std::string& league) const;
    [[nodiscard]] const KindEntry* kind(const std::string& name) const;
    // A tunable at a difficulty from 0 to 1, between its two ends.
    [[nodiscard]] double value(const std::string& kind, const std::string& param, double difficulty) const;
    [[nodiscard]] const std::vector<std::string>& pool(const std::string& group) const;
    [[nodiscard]] std::vector<std::string> kind_names() const;

private:
    std::map<std::string, LeagueLook> looks_;
    std::map<std::string, KindEntry> kinds_;
    std::map<std::string, std::vector<std::string>> pools_;
};

}  // namespace pb_courses
