/*
 * Turns GLSL text into a linked program: each stage is compiled by itself, then both are attached
 * and linked, and the variant form only prepends text before taking the same path. The calls need
 * a current GL context. On failure the objects made so far are deleted, so the caller owns
 * something only when the result is non-zero.
 */
#include "frontend/gl_util.h"

#include <vector>

#include "frontend/gl.h"

namespace pb_frontend {

using namespace gl;

namespace {

GLuint compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // At least one zeroed byte is kept, so log.data() is a valid empty string even when the
        // driver has no log.
        std::vector<char> log(static_cast<std::size_t>(n > 1 ? n : 1));
        glGetShaderInfoLog(s, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

unsigned build_program(const char* vertex_source, const char* fragment_source, std::string* error) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return 0;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only flagged here and go when the program does, so neither link outcome
    // has to free them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
        std::vector<char> log(static_cast<std::size_t>(n > 1 ? n : 1));
        glGetProgramInfoLog(p, static_cast<GLsizei>(log.size()), nullptr, log.data());
        if (error) *error = std::string("shader link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

unsigned build_variant(const char* define, const char* vertex_source, const char* fragment_source, std::string* error) {
    const std::string head = std::string(shader_head) + (*define ? "#define " + std::string(define) + "\n" : "");
    // The joined strings live until the call returns, which keeps the c_str() pointers valid.
    return build_program((head + vertex_source).c_str(), (head + fragment_source).c_str(), error);
}

}  // namespace pb_frontend
