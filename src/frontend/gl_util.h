// Shader compilation shared by the 3D renderer and the canvas.
#pragma once

#include <string>

namespace pb_frontend {

// Compiles and links a vertex and a fragment shader; 0 with the driver's message in `error`.
unsigned build_program(const char* vertex_source, const char* fragment_source, std::string* error);

}  // namespace pb_frontend
