// OpenGL 3.3 core entry points, loaded at run time through SDL so that nothing links against a
// particular GL library version. In the browser the same calls are WebGL 2 (OpenGL ES 3.0).
#pragma once

#if defined(__EMSCRIPTEN__)
// Keeps the GLES header from declaring the functions themselves, leaving its types and constants;
// the names then belong to the pointers declared below. It must stand before the include, because
// the header reads the macro while it is being included. The desktop header needs no such line: it
// declares prototypes only when asked to.
#define GL_GLES_PROTOTYPES 0
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

// The one list of GL functions in use, expanded three times with a different X: to declare the
// pointers below, and to define and load them in gl.cpp. A new function is added here and nowhere
// else. The type must be the one that belongs to the name, because load casts the address without
// checking. A function must also exist on both platforms, since a single missing one makes load
// fail. Rows are loaded in the order written, and each row but the last needs its trailing
// backslash.
#define PB_GL_FUNCTIONS(X)                                                                       \
    X(PFNGLCLEARPROC, glClear)                                                                   \
    X(PFNGLCLEARCOLORPROC, glClearColor)                                                         \
    X(PFNGLVIEWPORTPROC, glViewport)                                                             \
    X(PFNGLENABLEPROC, glEnable)                                                                 \
    X(PFNGLDISABLEPROC, glDisable)                                                               \
    X(PFNGLBLENDFUNCPROC, glBlendFunc)                                                           \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)                                           \
    X(PFNGLDEPTHMASKPROC, glDepthMask)                                                           \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc)                                                           \
    X(PFNGLCULLFACEPROC, glCullFace)                                                             \
    X(PFNGLFRONTFACEPROC, glFrontFace)                                                           \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset)                                                   \
    X(PFNGLSCISSORPROC, glScissor)                                                               \
    X(PFNGLGETERRORPROC, glGetError)                                                             \
    X(PFNGLGETSTRINGPROC, glGetString)                                                           \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv)                                                       \
    X(PFNGLREADPIXELSPROC, glReadPixels)                                                         \
    X(PFNGLREADBUFFERPROC, glReadBuffer)                                                         \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei)                                                       \
    X(PFNGLFINISHPROC, glFinish)                                                                 \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                                                         \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                                                   \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                                                         \
    X(PFNGLBUFFERDATAPROC, glBufferData)                                                         \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)                                                   \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                                               \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                                         \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)                               \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray)                             \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                                       \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays)                                                         \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements)                                                     \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced)                                   \
    X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)                                       \
    X(PFNGLCREATESHADERPROC, glCreateShader)                                                     \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                                                     \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                                                     \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                                                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                                       \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                                             \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                                                   \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                                                   \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                                                     \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                                         \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                                       \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                                           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                                                         \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                                         \
    X(PFNGLUNIFORM1IPROC, glUniform1i)                                                           \
    X(PFNGLUNIFORM1FPROC, glUniform1f)                                                           \
    X(PFNGLUNIFORM2FPROC, glUniform2f)                                                           \
    X(PFNGLUNIFORM3FPROC, glUniform3f)                                                           \
    X(PFNGLUNIFORM4FPROC, glUniform4f)                                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                                             \
    X(PFNGLGENTEXTURESPROC, glGenTextures)                                                       \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                                                 \
    X(PFNGLBINDTEXTUREPROC, glBindTexture)                                                       \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                                                   \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D)                                                         \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D)                                                   \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri)

namespace pb_frontend::gl {

// The first lines of every shader: the desktop's GLSL 3.30 and WebGL 2's GLSL ES 3.00 take the same
// shaders once ES has its precision.
#if defined(__EMSCRIPTEN__)
inline constexpr const char* shader_head = "#version 300 es\nprecision highp float;\n";
#else
// To be put in front of the shader's source, as GhostView::init does for both of its shaders. GLSL
// accepts nothing but blanks and comments before the version line, so this must come first, and a
// source must not carry a version line of its own. The closing line break matters as well: without
// it the first line of the source would run into the directive. Shaders have to keep to what both
// language versions accept, because the same text is compiled under either head.
inline constexpr const char* shader_head = "#version 330 core\n";
#endif

// Each row becomes a variable, not a function: the glClear row turns into "extern PFNGLCLEARPROC
// glClear;". A call such as glClear(mask) still reads like plain GL but goes through the pointer,
// which is null until load has filled it, so a call made earlier crashes. The extern matters
// because many source files may include this header, while the storage is defined once, in gl.cpp.
#define PB_GL_DECLARE(type, name) extern type name;
// No semicolon follows, since the macro ends each declaration itself. The names live in this
// namespace, so callers write gl::glReadPixels or bring them in with a using directive.
PB_GL_FUNCTIONS(PB_GL_DECLARE)
#undef PB_GL_DECLARE

// Loads every entry point from the current context. False, with the first missing name in
// `missing`, when the driver lacks one.
bool load(const char** missing);

}  // namespace pb_frontend::gl
