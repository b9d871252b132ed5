// The course maker of the browser build, run in a Web Worker of its own (web/course_worker.js): the
// page has one thread, and a course made on it would stop the game for the whole making. The worker
// calls pb_course_make for each seed the game asks for and posts the parts back to the page, which
// hands them to the game (pb_web_course_made in frontend/web_page.cpp).
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/numbers.h"
#include "host/course_maker.h"
#include "host/courses/course_making.h"

namespace {

// The last course's parts: its .course text, its scene, its solution, or why there is none.
std::string parts[4];

}  // namespace

extern "C" {

// Makes the course of the seed written in decimal; 1 when made. The parts are then read with
// pb_course_part.
EMSCRIPTEN_KEEPALIVE int pb_course_make(const char* seed_text) {
    for (std::string& p : parts) p.clear();
    const auto seed = pb_base::parse_integer(seed_text ? seed_text : "");
    if (!seed || *seed < 0) {
        parts[3] = "not a seed";
        return 0;
    }
    // The section table and the prefabs are in the worker's own package, at /assets.
    setenv("PITCHBURST_ASSETS", "/assets", 0);
    try {
        std::string why;
        const auto made = pb_courses::make_course(static_cast<std::uint64_t>(*seed), pb_courses::MakeOptions{}, &why);
        if (!made) {
            parts[3] = why.empty() ? "no course" : why;
            return 0;
        }
        parts[0] = pb_host::course_meta_text(*made);
        parts[1] = made->scene_text;
        parts[2] = made->script_text;
        return 1;
    } catch (const std::exception& e) {
        parts[3] = e.what();
        return 0;
    }
}

// 0: the .course text, 1: the scene, 2: the solution, 3: why the last seed has no course.
EMSCRIPTEN_KEEPALIVE const char* pb_course_part(int i) { return i >= 0 && i < 4 ? parts[i].c_str() : ""; }

}  // extern "C"

int main() { return 0; }
