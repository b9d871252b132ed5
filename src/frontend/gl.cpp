/*
 * Holds the GL function pointers and fills them through SDL; load needs a current context and must
 * succeed before any GL call.
 */
#include "frontend/gl.h"

#include <SDL.h>

namespace pb_frontend::gl {

#define PB_GL_DEFINE(type, name) type name = nullptr;
PB_GL_FUNCTIONS(PB_GL_DEFINE)
#undef PB_GL_DEFINE

bool load(const char** missing) {
// Stops at the first name not found, leaving the later pointers null.
#define PB_GL_LOAD(type, name)                                                  \
    name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name));                \
    if (!name) {                                                                \
        if (missing) *missing = #name;                                          \
        return false;                                                           \
    }
    PB_GL_FUNCTIONS(PB_GL_LOAD)
#undef PB_GL_LOAD
    return true;
}

}  // namespace pb_frontend::gl
