// The game as a browser page: its frames, its end, and what the page's script (and the browser
// test) may ask of it. Browser builds only.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/app.h"

namespace pb_host {
struct Game;
}

namespace pb_frontend {

// Whether the page steps the frames itself (its address has `manual`): a test then gives input
// between exact frames. Otherwise the browser's animation frames drive the game.
[[nodiscard]] bool page_steps_frames();

// Starts the game. The window and the game must outlive the page.
void play_in_page(GameWindow& window, pb_host::Game& game, const AppContext& context, bool stepped_by_page);

// Hands the making of a seed's course to the page's worker (web/course_worker.js); its answer
// reaches the game's courses through pb_web_course_made. False when the page has no worker.
bool page_makes_course(std::uint64_t seed);

// Shows the player why the game stopped (the page's message box), with the exit status.
void tell_page_ended(int status, const std::string& why);

}  // namespace pb_frontend
