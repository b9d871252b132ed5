// A test world wired to the local services, pumped before every frame as the host does.
#pragma once

#include <string>

#include "services/local_services.h"
#include "support/test_support.h"

namespace pb_test {

struct Online {
    pb_services::LocalServices svc{""};
    pb_test::TestWorld w;

    Online() { w.engine->set_services(svc.services()); }
    void scene(const std::string& objects) { w.load_json(R"({"objects": [)" + objects + "]}"); }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            svc.pump(w.engine->real_time());
            w.frames(1, 0.02f);
        }
        svc.pump(w.engine->real_time());
    }
};

}  // namespace pb_test
