// The frame loop as a callback. A page cannot block in a loop of its own (the browser would never
// get to draw or deliver input), so the game's loop is one frame at a time, called by whoever paces
// the frames: the desktop in a plain loop, the browser once per animation frame.
#pragma once

#include <functional>

namespace pb_frontend {

// Calls `frame` until it returns false, then `done`. On the desktop both have run when this
// returns; in the browser it returns at once and the page's animation frames call `frame`.
void run_frame_loop(std::function<bool()> frame, std::function<void()> done);

}  // namespace pb_frontend
