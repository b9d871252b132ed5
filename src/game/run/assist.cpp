#include "game/run/assist.h"

#include "platform/world.h"

void destek::on_create() {
    acik_ = world().settings().values().assist;
    took_ = true;
}

// The level is over when its scene goes: the menus after it run at full speed.
destek::~destek() {
    if (took_) acik_ = false;
}

void destek::register_type(pb::Registry& registry) { registry.add<destek>("destek"); }
