#include "frontend/web_page.h"

#if defined(__EMSCRIPTEN__)

#include <SDL.h>
#include <emscripten.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "frontend/ui_layout.h"
#include "base/numbers.h"
#include "host/course_maker.h"
#include "host/make_game.h"
#include "platform/url_opener.h"

namespace pb_frontend {

namespace {

struct Page {
    GameWindow* window = nullptr;
    pb_host::Game* game = nullptr;
    bool ended = false;
};
Page page;

EM_JS(int, page_wants_steps, (), { return Module['pbSteppedByPage'] ? 1 : 0; });
EM_JS(void, page_ended, (int status, const char* why), {
    if (Module['pbEnded']) Module['pbEnded'](status, UTF8ToString(why));
});

EM_JS(int, page_course_request, (const char* seed), {
    return Module['pbMakeCourse'] && Module['pbMakeCourse'](UTF8ToString(seed)) ? 1 : 0;
});

// The engine has checked it is an http or https address; it opens in a tab of its own.
EM_JS(void, open_in_tab, (const char* url), { window.open(UTF8ToString(url), '_blank', 'noopener'); });

class TabOpener final : public pb::UrlOpener {
public:
    void open(const std::string& url) override { open_in_tab(url.c_str()); }
};
TabOpener tab_opener;

pb::GameObject* named(const char* name) {
    if (!page.game || !name) return nullptr;
    return page.game->engine->find_any(name, false);
}

}  // namespace

bool page_steps_frames() { return page_wants_steps() != 0; }

void tell_page_ended(int status, const std::string& why) { page_ended(status, why.c_str()); }

bool page_makes_course(std::uint64_t seed) { return page_course_request(std::to_string(seed).c_str()) != 0; }

void play_in_page(GameWindow& window, pb_host::Game& game, const AppContext& context, bool stepped_by_page) {
    page.window = &window;
    page.game = &game;
    game.engine->set_url_opener(&tab_opener);
    if (stepped_by_page) {
        window.begin(context);
        return;
    }
    window.start(context, [](int status) {
        page.ended = true;
        tell_page_ended(status, "");
    });
}

}  // namespace pb_frontend

using pb_frontend::page;

// What the page's script may call (see web/index.html); the browser test steps and looks through them.
extern "C" {

// Runs up to `frames` frames of a page that steps them itself; returns how many ran.
EMSCRIPTEN_KEEPALIVE int pb_web_step(int frames) {
    int ran = 0;
    while (!page.ended && page.window && ran < frames) {
        ++ran;
        if (!page.window->frame()) {
            page.ended = true;
            pb_frontend::tell_page_ended(page.window->finish(), "");
        }
    }
    return ran;
}

// The page is being hidden or left: the run of the scene so far goes to the data directory, as the
// desktop's does when its window closes (web/pre.js then writes it back at once).
EMSCRIPTEN_KEEPALIVE void pb_web_keep() {
    if (page.window && !page.ended) page.window->keep_run_so_far();
}

// The page's worker has made the course of `seed` (made 1: its .course text, scene and solution),
// or says why not; the parts are checked against the hash before the game sees them.
EMSCRIPTEN_KEEPALIVE void pb_web_course_made(const char* seed, int made, const char* meta, const char* scene,
                                             const char* script, const char* why) {
    const auto asked = pb_base::parse_integer(seed ? seed : "");
    if (!page.game || !page.game->courses || !asked || *asked < 0) return;
    std::string reason = why ? why : "";
    std::optional<pb_courses::MadeCourse> course;
    if (made) {
        course = pb_host::course_from_parts(static_cast<std::uint64_t>(*asked), meta ? meta : "", scene ? scene : "",
                                            script ? script : "", &reason);
        if (!course) reason = "the course maker's answer was damaged: " + reason;
    }
    page.game->courses->deliver(static_cast<std::uint64_t>(*asked), std::move(course), reason);
}

// The build index of the scene on screen.
EMSCRIPTEN_KEEPALIVE int pb_web_scene() { return page.game ? page.game->engine->scene_index() : -1; }

// Where an active UI element is, in CSS pixels of the canvas from its top left: "x y width height";
// empty when there is none of that name.
EMSCRIPTEN_KEEPALIVE const char* pb_web_where(const char* name) {
    static std::string out;
    out.clear();
    const pb::GameObject* o = pb_frontend::named(name);
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!o || !o->ui() || !window) return out.c_str();
    int dw = 0, dh = 0, cw = 0, ch = 0;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    SDL_GetWindowSize(window, &cw, &ch);
    const pb::Rect r = pb_frontend::element_rect(*o, static_cast<float>(dw), static_cast<float>(dh));
    const float sx = static_cast<float>(cw) / static_cast<float>(dw > 0 ? dw : 1);
    const float sy = static_cast<float>(ch) / static_cast<float>(dh > 0 ? dh : 1);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.1f %.1f %.1f %.1f", r.x * sx, (static_cast<float>(dh) - r.y - r.h) * sy, r.w * sx,
                  r.h * sy);
    out = buf;
    return out.c_str();
}

// The text an active UI element shows (the scene's own words), or empty.
EMSCRIPTEN_KEEPALIVE const char* pb_web_text(const char* name) {
    static std::string out;
    const pb::GameObject* o = pb_frontend::named(name);
    out = o && o->text() ? o->text()->text : "";
    return out.c_str();
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
