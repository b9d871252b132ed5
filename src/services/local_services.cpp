/*
 * Owns the four services, hands them out as one bundle of pointers and passes pump and offline
 * calls on to them; the pointers are valid only while this object lives.
 */
#include "services/local_services.h"

namespace pb_services {

LocalServices::LocalServices(const std::filesystem::path& services_db)
    : file_(check_services_file(services_db)), games_(file_.file), notifications_(file_.file) {
    // Comes last because kept rows are copied into tables that must exist by then, such as the two
    // notifications_ creates.
    finish_services_file(file_);
}

pb::Services LocalServices::services() {
    pb::Services bundle;
    bundle.ads = &ads_;
    bundle.games = &games_;
    bundle.push = &push_;
    bundle.notifications = &notifications_;
    return bundle;
}

void LocalServices::pump(double now_seconds) {
    ads_.pump(now_seconds);
    games_.pump(now_seconds);
    push_.pump(now_seconds);
    notifications_.pump(now_seconds);
}

void LocalServices::set_offline(bool offline) {
    ads_.set_offline(offline);
    games_.set_offline(offline);
}

bool apply_service_flag(LocalServices& services, std::string_view arg) {
    if (arg == "--offline") {
        services.set_offline(true);
        return true;
    }
    return false;
}

}  // namespace pb_services
