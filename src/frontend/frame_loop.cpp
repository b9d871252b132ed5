#include "frontend/frame_loop.h"

#include <memory>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace pb_frontend {

#if defined(__EMSCRIPTEN__)

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<void()> done;
};

void one_frame(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    const std::unique_ptr<Loop> ended(loop);
    ended->done();
}

}  // namespace

void run_frame_loop(std::function<bool()> frame, std::function<void()> done) {
    // The rate is the page's (0: every animation frame). No unwinding: the caller's objects live on.
    emscripten_set_main_loop_arg(one_frame, new Loop{std::move(frame), std::move(done)}, 0, false);
}

#else

void run_frame_loop(std::function<bool()> frame, std::function<void()> done) {
    while (frame()) {
    }
    done();
}

#endif

}  // namespace pb_frontend
