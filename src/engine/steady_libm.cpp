// The physics library turns its bodies with the C library's sinf, cosf, acosf, asinf, atan2f and
// powf, which round differently on the desktop (glibc) and in the browser (musl). The program
// defines those names itself, from the steady functions: a program's own definitions come before a
// shared library's in the dynamic linker's search, and a static link takes them before the C
// library's, so the physics library calls these on every build.
#include "platform/steady_math.h"

extern "C" {
float pb_steady_sinf(float x) __asm__("sinf");
float pb_steady_cosf(float x) __asm__("cosf");
void pb_steady_sincosf(float x, float* s, float* c) __asm__("sincosf");
float pb_steady_atan2f(float y, float x) __asm__("atan2f");
float pb_steady_asinf(float x) __asm__("asinf");
float pb_steady_acosf(float x) __asm__("acosf");
float pb_steady_powf(float x, float y) __asm__("powf");
}

float pb_steady_sinf(float x) { return pb::steady::sin(x); }
float pb_steady_cosf(float x) { return pb::steady::cos(x); }
void pb_steady_sincosf(float x, float* s, float* c) { pb::steady::sincos(x, *s, *c); }
float pb_steady_atan2f(float y, float x) { return pb::steady::atan2(y, x); }
float pb_steady_asinf(float x) { return pb::steady::asin(x); }
float pb_steady_acosf(float x) { return pb::steady::acos(x); }
float pb_steady_powf(float x, float y) { return pb::steady::pow(x, y); }

namespace pb_engine {
// Called by the physics world so that every program stepping it links this file.
void use_steady_libm() {}
}  // namespace pb_engine
