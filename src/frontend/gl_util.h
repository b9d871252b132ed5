// Shader compilation shared by the 3D renderer and the canvas.
#pragma once

#include <string>

namespace pb_frontend {

// Compiles and links a vertex and a fragment shader; 0 with the driver's message in `error`.
unsigned build_program(const char* vertex_source, const char* fragment_source, std::string* error);
// The same, both sources after the GLSL head and `#define DEFINE` (none when it is empty): one
// source, several programs that each compute only what their case needs.
unsigned build_variant(const char* define, const char* vertex_source, const char* fragment_source, std::string* error);

}  // namespace pb_frontend
