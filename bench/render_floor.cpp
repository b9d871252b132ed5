// The floor for the render benchmark: a bare SDL window drawing one shader over the whole screen
// at 60 frames a second, nothing else. What the game costs above this is the game's own.
// Runs until the window is closed or SIGTERM; with --fps it prints its figures to stderr the way
// the game does.
#include <SDL.h>
#include <GL/glcorearb.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Subtracts the process start time, field 22 of the stat line in clock ticks since boot, from the
// time since boot. At 100 ticks a second, a start of 12345 ticks is 123450 ms. Gives -1 when the
// line ends before that field.
double process_age_ms() {
    std::ifstream in("/proc/self/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name, field 2, stands in parentheses and may itself hold spaces or parentheses,
    // so splitting starts after the last one. Skipping two characters lands on field 3, where the
    // loop begins counting.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string f;
    for (int i = 3; i <= 22 && fields >> f; ++i)
        if (i == 22) {
            timespec now{};
            // This clock keeps counting through suspend, as the kernel's start time does; a
            // monotonic clock would give too small an age after a sleep.
            clock_gettime(CLOCK_BOOTTIME, &now);
            return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 -
                   std::stod(f) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
        }
    return -1;
}

// Nearest rank, without interpolation: for 150 values and p = 0.99, ceil(148.5) - 1 = 148, the
// 149th smallest. Sorts its own copy, so the caller's order stays.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const double at = std::ceil(p * static_cast<double>(v.size())) - 1;
    // With p = 0 the rank comes to -1, which the clamp lifts to the first value.
    return v[static_cast<std::size_t>(std::clamp(at, 0.0, static_cast<double>(v.size() - 1)))];
}

// Vertex ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3): one oversized triangle that covers the
// whole screen without a vertex buffer.
const char* vertex_source = R"(#version 330 core
out vec2 v_pos;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    v_pos = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";
const char* fragment_source = R"(#version 330 core
in vec2 v_pos;
uniform float u_time;
out vec4 o_color;
void main() { o_color = vec4(0.3 + 0.2 * v_pos.y, 0.5 + 0.1 * sin(u_time), 0.8, 1.0); }
)";

}  // namespace

int main(int argc, char** argv) {
    bool fps = false;
    int width = 1280, height = 720;
    for (int i = 1; i < argc; ++i) {
        // The size is read inside the condition, so its branch is empty; a missing or malformed
        // value ends in the usage text.
        if (std::strcmp(argv[i], "--fps") == 0) fps = true;
        else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && std::sscanf(argv[++i], "%dx%d", &width, &height) == 2) {
        } else {
            std::fprintf(stderr, "usage: %s [--fps] [--size WxH]\n", argv[0]);
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "render_floor: %s\n", SDL_GetError());
        return 3;
    }
    // These must be set before the window is created; version 3.3 core matches the shaders'
    // version line.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "render_floor: %s\n", SDL_GetError());
        return 3;
    }
    // The swap doesn't wait for the display, leaving the pacing to the sleep at the end of each
    // frame.
    SDL_GL_SetSwapInterval(0);
// Needs the context made current above; each local takes the name of the GL function it points to.
#define LOAD(type, name) auto name = reinterpret_cast<type>(SDL_GL_GetProcAddress(#name))
    LOAD(PFNGLCREATESHADERPROC, glCreateShader);
    LOAD(PFNGLSHADERSOURCEPROC, glShaderSource);
    LOAD(PFNGLCOMPILESHADERPROC, glCompileShader);
    LOAD(PFNGLCREATEPROGRAMPROC, glCreateProgram);
    LOAD(PFNGLATTACHSHADERPROC, glAttachShader);
    LOAD(PFNGLLINKPROGRAMPROC, glLinkProgram);
    LOAD(PFNGLUSEPROGRAMPROC, glUseProgram);
    LOAD(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation);
    LOAD(PFNGLUNIFORM1FPROC, glUniform1f);
    LOAD(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays);
    LOAD(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray);
    LOAD(PFNGLDRAWARRAYSPROC, glDrawArrays);
    LOAD(PFNGLVIEWPORTPROC, glViewport);
#undef LOAD
    const GLuint program = glCreateProgram();
    for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, vertex_source}, std::pair{GL_FRAGMENT_SHADER, fragment_source}}) {
        const GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        glAttachShader(program, s);
    }
    glLinkProgram(program);
    glUseProgram(program);
    const GLint u_time = glGetUniformLocation(program, "u_time");
    // A core profile draws nothing without a bound vertex array, even when the shader reads no
    // attributes.
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);

    std::vector<double> frame_ms;
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
    auto deadline = Clock::now();
    bool running = true, first = true;
    double t = 0;
    while (running) {
        const auto start = Clock::now();
        SDL_Event e;
        // SDL also turns SIGTERM into a quit event, so the loop ends normally and the figures are
        // still printed.
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) running = false;
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        t += 1.0 / 60;
        glUniform1f(u_time, static_cast<float>(t));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window);
        if (first && fps) std::fprintf(stderr, "first frame after %.0f ms\n", process_age_ms());
        first = false;
        deadline += step;
        // A frame up to one step late is made up by shorter sleeps. After a longer stall, say 100
        // ms, the schedule restarts from now instead of rushing several frames out.
        if (Clock::now() > deadline + step) deadline = Clock::now();
        std::this_thread::sleep_until(deadline);
        // Includes the sleep, so a frame on schedule reads about 16.7 ms however little the
        // drawing took.
        frame_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (fps)
        std::fprintf(stderr, "frames: %zu (%zu drawn); frame time median %.2f ms, p99 %.2f ms\n", frame_ms.size(),
                     frame_ms.size(), percentile(frame_ms, 0.5), percentile(frame_ms, 0.99));
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
