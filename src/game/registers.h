// One registration and one statics reset per subsystem folder; each lives in that folder's
// register.cpp.
#pragma once

#include "platform/registry.h"

namespace pb_game {
void register_run(pb::Registry&);
void register_hazards(pb::Registry&);
void register_failure(pb::Registry&);
void register_goal(pb::Registry&);
void register_progress(pb::Registry&);
void register_shop(pb::Registry&);
void register_ads(pb::Registry&);
void register_online(pb::Registry&);
void register_daily(pb::Registry&);

void reset_run_statics();
void reset_hazards_statics();
void reset_failure_statics();
void reset_goal_statics();
void reset_progress_statics();
void reset_shop_statics();
void reset_ads_statics();
void reset_online_statics();
void reset_daily_statics();
}  // namespace pb_game
