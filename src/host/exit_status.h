// The exit statuses of `pitchburst` and `pitchburst-sim`, shared by the programs and the window.
#pragma once

namespace pb_host {

enum Exit : int {
    exit_ok = 0,
    exit_failed = 1,      // the run could not be done: a scene check failed, a screenshot was not saved
    exit_bad_input = 2,   // a bad option, value, path, script or scene file, or a scene that does not exist
    exit_no_display = 3,  // the window could not be opened
    exit_busy = 4,        // another game runs on the same data directory
};

}  // namespace pb_host
