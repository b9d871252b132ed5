// The services keep their file through the engine's SQLite wrapper, the same one as the saved game.
#pragma once

#include "engine/sqlite_db.h"

namespace pb_services::detail {

using Database = pb_engine::sqlite::Database;
using Statement = pb_engine::sqlite::Statement;

}  // namespace pb_services::detail
