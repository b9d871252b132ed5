// Hostile scene files: each is refused with one line naming the file and the JSON path, and none
// of them crashes, hangs or runs out of memory. (Their cost is measured by bench/loader_bench.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/escape.h"
#include "base/json_file.h"
#include "engine/scene_loader.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Gives the scene loader files that are too deep, too large, out of range or wrongly shaped, and
// checks the message each one gets. The fixture writes a set of prefabs into a temporary directory
// before each test; error_of_file puts a scene beside them, loads it from disk and returns the
// error, empty when the load succeeds. Speedy offers a float, an int and an object reference to
// fill wrongly. The last tests stand at the limits: scenes that must still load, and the depth
// count of the JSON parser alone.
struct Speedy : pb::Behaviour {
    float speed = 0;
    int count = 0;
    pb::GameObject* other = nullptr;
};

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// A chain of `n` objects each the only child of the one before; `leaf` goes into the last.
std::string chain(int n, const std::string& leaf = "") {
    // The innermost object comes on top of `n`: chain(2) gives n0, n1 and "leaf", three objects. A
    // given `leaf` is raw JSON text and takes that last place.
    std::string out;
    for (int i = 0; i < n; ++i) out += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    out += leaf.empty() ? R"({"name": "leaf"})" : leaf;
    return out + repeat("]}", n);
}

// GoogleTest builds the fixture anew for each test, so files written by one test are not seen by
// the next.
struct LoaderLimits : ::testing::Test {
    pb_test::TestWorld w{false};
    pb_test::TempDir dir;
    void SetUp() override {
        w.registry.add<Speedy>("Speedy").field("speed", &Speedy::speed).field("count", &Speedy::count).field("other", &Speedy::other);
        // A directory with the name of a prefab file, for the "folder" case. This also creates
        // prefabs/ itself, which has to exist before the writes below, since an ofstream creates
        // no directories.
        fs::create_directories(dir.path() / "prefabs" / "folder.json");
        write("prefabs/loop_a.json", R"({"name": "A", "children": [{"prefab": "loop_b"}]})");
        write("prefabs/loop_b.json", R"({"name": "B", "children": [{"prefab": "loop_a"}]})");
        write("prefabs/big_number.json", R"({"name": "N", "components": [{"type": "Speedy", "fields": {"speed": 1e999}}]})");
        // Ten uses of the level below on each of five levels: 100000 objects from a few hundred bytes.
        write("prefabs/l0.json", R"({"name": "x"})");
        // Level k has ten children that use level k - 1. So l3 comes to 1 + 10 + 100 + 1000 = 1111
        // objects and stays under the limit of 20000, while l5 goes far beyond it.
        for (int level = 1; level <= 5; ++level) {
            std::string kids;
            for (int i = 0; i < 10; ++i)
                kids += std::string(i ? ", " : "") + R"({"prefab": "l)" + std::to_string(level - 1) + R"(", "name": "k)" +
                        std::to_string(i) + "\"}";
            write("prefabs/l" + std::to_string(level) + ".json", R"({"name": "l", "children": [)" + kids + "]}");
        }
        // Three prefabs of 30 nested objects each, the leaf of each using the next: 90 deep.
        write("prefabs/tower1.json", chain(29, R"({"prefab": "tower2"})"));
        // Each tower file is only 59 JSON levels deep, two for each of 29 objects and one for the
        // last, so the parser accepts it. The depth shows only once the prefabs are put into each
        // other.
        write("prefabs/tower2.json", chain(29, R"({"prefab": "tower3"})"));
        write("prefabs/tower3.json", chain(29));
    }
    // The stream is a temporary that is flushed and closed at the end of the statement, so a load
    // that follows reads the whole text. An older file of that name is overwritten.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.path() / name) << text; }
    // The loaded scene is dropped at once and never adopted by the engine; only the message
    // matters.
    std::string error_of_file(const std::string& text) {
        write("22_level.json", text);
        pb_engine::SceneLoader loader(*w.engine, dir.path());
        std::string error;
        return loader.load(dir.path() / "22_level.json", &error) ? "" : error;
    }
};

TEST_F(LoaderLimits, HostileFilesGetOneLineWithTheFileAndThePath) {
    const std::string obj = R"({"objects": [)", end = "]}";
    const std::string deep64 = repeat("[0]", 61);  // with the top, "objects", its entry and "tag": 65
    // Numbers are tried on both sides of two limits. 1e400 does not fit a double and is refused
    // with the path down to the number; 1e300 fits a double but not a float, and is refused at the
    // component that owns the field. 18446744073709551615 is above the signed 64-bit range and
    // must be quoted as written, not wrapped to -1.
    const struct {
        std::string scene;
        std::string message;
    } cases[] = {
        {obj + R"({"name": "A", "tag": )" + repeat("[", 5000) + repeat("]", 5000) + "}" + end,
         "22_level.json: objects[0].tag" + deep64 + ": nested deeper than 64 arrays and objects"},
        {obj + R"({"name": "A", "tag": )" + repeat(R"({"k": )", 5000) + "1" + repeat("}", 5000) + "}" + end,
         "22_level.json: objects[0].tag" + repeat(".k", 61) + ": nested deeper than 64 arrays and objects"},
        {obj + chain(3000) + end, "nested deeper than 64 arrays and objects"},
        {obj + R"({"name": "A", "components": [{"type": "Speedy", "fields": {"speed": 1e400}}]})" + end,
         "22_level.json: objects[0].components[0].fields.speed: a number outside the range of a double"},
        {obj + R"({"name": "A", "components": [{"type": "Speedy", "fields": {"speed": 1e300}}]})" + end,
         R"(22_level.json: objects[0].components[0]: "speed" is out of range: 1e+300)"},
        {obj + R"({"name": "A", "components": [{"type": "Speedy", "fields": {"count": 10000000000}}]})" + end,
         R"(22_level.json: objects[0].components[0]: field "count" expects an integer from -2147483648 to 2147483647, found 10000000000)"},
        {obj + R"({"name": "A", "components": [{"type": "Speedy", "fields": {"count": 18446744073709551615}}]})" + end,
         R"(field "count" expects an integer from -2147483648 to 2147483647, found 18446744073709551615)"},
        {obj + R"({"name": "A", "camera": {"depth": 1e300}})" + end,
         R"(22_level.json: objects[0].camera: "depth" expects a number from -1000000 to 1000000, found 1e+300)"},
        {obj + R"({"name": "A", "ui": {"order": 3e9}})" + end,
         R"(22_level.json: objects[0].ui: "order" expects a number from -1000000 to 1000000, found 3000000000.0)"},
        {obj + R"({"name": "A", "position": [0, 1e39, 0]})" + end, R"(22_level.json: objects[0]: "position" is out of range: 1e+39)"},
        {obj + R"({"name": "A", "render": {"size": -1e39}})" + end, R"(objects[0].render: "size" is out of range)"},
        {"[1, 2]", "22_level.json: top level: expected an object, found an array"},
        {obj + "3" + end, "22_level.json: objects[0]: expected an object, found a number"},
        {obj + R"({"name": "A", "components": {"type": "Speedy"}})" + end,
         R"(22_level.json: objects[0]: "components" expects an array, found an object)"},
        {obj + R"({"name": "A", "children": [7]})" + end, "22_level.json: objects[0].children[0]: expected an object, found a number"},
        {obj + R"({"prefab": "l0", "children": {"name": "B"}})" + end,
         R"(22_level.json: objects[0]: "children" expects an array, found an object)"},
        {obj + R"({"prefab": "big_number"})" + end,
         R"(22_level.json: objects[0]: prefab "big_number": prefabs/big_number.json: components[0].fields.speed: a number outside the range of a double)"},
        {obj + R"({"prefab": "folder"})" + end,
         R"(22_level.json: objects[0]: prefab "folder": prefabs/folder.json: is a directory, not a file)"},
        {obj + R"({"prefab": "loop_a"})" + end,
         R"(prefab "loop_a" uses itself: "loop_a" -> "loop_b" -> "loop_a")"},
        {obj + R"({"prefab": "nowhere"})" + end, R"(22_level.json: objects[0]: no prefab "nowhere" (looked for prefabs/nowhere.json))"},
        {obj + R"({"prefab": "l5"})" + end, "the scene expands to more than 20000 objects"},
        {obj + R"({"prefab": "tower1"})" + end, "objects nest more than 64 deep"},
        {obj + R"({"name": "T"}, {"name": "T"}, {"name": "A", "components": [{"type": "Speedy", "fields": {"other": "T"}}]})" + end,
         R"(22_level.json: objects[2].components[0]: field "other": the name "T" is used by 2 objects)"},
        {obj + R"({"name": "A", "bad\nkey": 1})" + end, R"(22_level.json: objects[0]: unknown key "bad\nkey")"},
        {obj + R"({"name": "A", "bad\nkey": [1, }]})" + end, R"(22_level.json: not valid JSON: objects[0].bad\nkey[1]: line 1)"},
        {obj + R"({"name": "A", "components": [{"type": "Speedy", "fields": {"other": "Gh\u0007ost\r"}}]})" + end,
         R"(field "other": no object named "Gh\x07ost\r")"},
        {obj + "{\"name\": \"A\nB\"}" + end, "22_level.json: not valid JSON: objects[0].name: line 2, column 0: "},
        {obj + R"({"name": "A")", "22_level.json: not valid JSON: objects[0].name: line 1, column 26: "},
        {"", "22_level.json: not valid JSON: top level: line 1, column 1: "},
    };
    // A case may give only part of its message. The two checks after the search hold for each
    // case: the text begins with the file name, and it is a single line.
    for (const auto& c : cases) {
        const std::string error = error_of_file(c.scene);
        EXPECT_NE(error.find(c.message), std::string::npos) << c.scene.substr(0, 200) << "\n  got: " << error;
        EXPECT_EQ(error.rfind("22_level.json: ", 0), 0u) << error;
        // Some scenes put line breaks and control characters into keys and names, so this holds
        // only if quoted text is escaped.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST_F(LoaderLimits, WhatIsNoRegularFileIsRefused) {
    pb_engine::SceneLoader loader(*w.engine, dir.path());
    std::string error;
    EXPECT_FALSE(loader.load(dir.path() / "prefabs", &error));
    // The message names the last part of the path, not the whole path.
    EXPECT_EQ(error, "prefabs: is a directory, not a file");
    // The device exists and can be opened, so a check for existence alone would let it through.
    EXPECT_FALSE(loader.load("/dev/null", &error));
    EXPECT_EQ(error, "null: is not a regular file");
    EXPECT_FALSE(w.engine->load_file_now(dir.path() / "missing.json", &error));
    EXPECT_EQ(error, "missing.json: cannot be read");
}


TEST_F(LoaderLimits, ScenesAtTheBoundsStillLoad) {
    // 31 nested objects use 63 levels of JSON; prefabs two deep give 60 objects in a chain.
    write("prefabs/short1.json", chain(29, R"({"prefab": "short2"})"));
    write("prefabs/short2.json", chain(28));
    // The second entry is spelled as std::string because the loop can only deduce the list's type
    // when both entries have the same one.
    for (const std::string& scene :
         {R"({"objects": [)" + chain(30) + "]}", std::string(R"({"objects": [{"prefab": "short1"}, {"prefab": "l3"}]})")}) {
        EXPECT_EQ(error_of_file(scene), "") << scene.substr(0, 120);
    }
}

TEST(JsonFile, TheDepthLimitCountsArraysAndObjects) {
    std::string error;
    // 64 levels pass and 65 do not. The path in the error has 64 steps because the outermost array
    // is the top level and adds none.
    EXPECT_TRUE(pb_base::parse_json(repeat("[", 64) + repeat("]", 64), {}, &error)) << error;
    EXPECT_FALSE(pb_base::parse_json(repeat("[", 65) + repeat("]", 65), {}, &error));
    EXPECT_EQ(error, repeat("[0]", 64) + ": nested deeper than 64 arrays and objects");
    // The largest double is about 1.8e308, so this number is just outside, on the negative side.
    EXPECT_FALSE(pb_base::parse_json(R"({"a": [1, 2, {"b": -1e309}]})", {}, &error));
    EXPECT_EQ(error, "a[2].b: a number outside the range of a double");
    // Newline and tab have short escapes; the other two control bytes are written as \x and two
    // hex digits.
    EXPECT_EQ(pb_base::escape_line("a\nb\x01\t\x7f"), "a\\nb\\x01\\t\\x7f");
}

}  // namespace
