# The browser build (emscripten). SDL2, Bullet and SQLite have no Debian package for it: scripts/web.sh
# builds them from their Debian source packages into prefixes and passes them as PB_WEB_DEPS. The
# header-only libraries and the font are Debian's own, the same files the desktop build uses; they
# are reached through a folder of links, since /usr/include as a whole would put the host's C
# library in front of emscripten's.
set(PB_WEB_DEPS "" CACHE STRING "Prefixes of SDL2, Bullet and SQLite built for emscripten (see scripts/web.sh)")
if(NOT PB_WEB_DEPS)
    message(FATAL_ERROR "PB_WEB_DEPS is empty: configure the browser build through scripts/web.sh")
endif()

# The prefixes are outside emscripten's sysroot, which the toolchain file confines searches to.
list(APPEND CMAKE_FIND_ROOT_PATH ${PB_WEB_DEPS})
list(APPEND CMAKE_PREFIX_PATH ${PB_WEB_DEPS})

find_package(SQLite3 REQUIRED)
# Not find_package(SDL2): emscripten's sysroot has a config of that name that asks for its
# downloaded port.
find_path(PB_WEB_SDL2_INCLUDE SDL.h PATH_SUFFIXES SDL2 REQUIRED NO_CMAKE_SYSTEM_PATH)
find_library(PB_WEB_SDL2 SDL2 REQUIRED NO_CMAKE_SYSTEM_PATH)

# Debian's Bullet package is used through FindBullet, which wants the soft-body library too; the
# game links only these three.
find_path(PB_WEB_BULLET_INCLUDE btBulletDynamicsCommon.h PATH_SUFFIXES bullet REQUIRED)
set(BULLET_INCLUDE_DIRS ${PB_WEB_BULLET_INCLUDE})
set(BULLET_LIBRARIES)
foreach(lib BulletDynamics BulletCollision LinearMath)
    find_library(PB_WEB_${lib} ${lib} REQUIRED)
    list(APPEND BULLET_LIBRARIES ${PB_WEB_${lib}})
endforeach()

set(PB_WEB_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host_include)
file(MAKE_DIRECTORY ${PB_WEB_HOST_INCLUDE})
foreach(dir nlohmann CLI stb)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: scripts/web.sh installs the package that has it")
    endif()
    file(CREATE_LINK /usr/include/${dir} ${PB_WEB_HOST_INCLUDE}/${dir} SYMBOLIC)
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PB_WEB_HOST_INCLUDE})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${PB_WEB_HOST_INCLUDE})
set(PB_STB_INCLUDE ${PB_WEB_HOST_INCLUDE}/stb)

# The names the desktop build's find_package and pkg-config give. SDL2's headers are a plain
# include folder, not a system one, so they come before the SDL 1 headers in emscripten's sysroot.
add_library(pb_web_sdl2 INTERFACE)
target_include_directories(pb_web_sdl2 INTERFACE ${PB_WEB_SDL2_INCLUDE})
target_link_libraries(pb_web_sdl2 INTERFACE ${PB_WEB_SDL2})
add_library(PkgConfig::SDL2 ALIAS pb_web_sdl2)
add_library(OpenGL::GL INTERFACE IMPORTED)  # WebGL comes with the link options below

# No threads: see docs/web.md. The game's code is built with C++ exceptions, which emscripten
# leaves off by default.
target_compile_options(pb_options INTERFACE -fexceptions)
target_link_options(pb_options INTERFACE -fexceptions)

# The page's files go to build/web, the runner for node to build/web-node.
set(PB_WEB_OUT ${PROJECT_SOURCE_DIR}/build/web CACHE PATH "Where the page is written")
set(PB_WEB_NODE_OUT ${PROJECT_SOURCE_DIR}/build/web-node CACHE PATH "Where the runner for node is written")

function(pb_web_programs)
    set(web ${PROJECT_SOURCE_DIR}/web)
    set(assets ${PROJECT_SOURCE_DIR}/assets)
    set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
    set(display_font /usr/share/fonts/opentype/bebas-neue/BebasNeue-Regular.otf)
    # SDL's Web Audio and the page's saved game (web/pre.js) use these; a file, since a '$' on a
    # command line is the shell's.
    set(library_funcs ${CMAKE_BINARY_DIR}/web_library_funcs.json)
    file(CONFIGURE OUTPUT ${library_funcs} @ONLY  # rewritten only when it changes, so a rerun relinks nothing
         CONTENT "[\"$autoResumeAudioContext\", \"$dynCall\", \"$IDBFS\", \"$MEMFS\", \"$PATH_FS\", \"$ENV\"]\n")
    # Shared by both: memory grows with the scene.
    set(common -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576)

    set_target_properties(pitchburst PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PB_WEB_OUT})
    # The assets package holds what the window reads: scenes, catalogues and the fonts. The
    # shipped scripts are the tests' and the runner's.
    target_link_options(pitchburst PRIVATE ${common}
        -sENVIRONMENT=web -sUSE_SDL=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
        -sFORCE_FILESYSTEM=1 -lidbfs.js
        "SHELL:--preload-file ${assets}/scenes@/assets/scenes"
        "SHELL:--preload-file ${assets}/lang@/assets/lang"
        "SHELL:--exclude-file *.pot"
        "SHELL:--preload-file ${font}@${font}"
        "SHELL:--preload-file ${display_font}@${display_font}"
        "SHELL:--pre-js ${web}/pre.js"
        -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_htons,_ntohs
        -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8
        -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${library_funcs})
    set_property(TARGET pitchburst APPEND PROPERTY LINK_DEPENDS ${web}/pre.js ${library_funcs})
    file(GLOB_RECURSE packaged CONFIGURE_DEPENDS ${assets}/scenes/* ${assets}/lang/*)
    set_property(TARGET pitchburst APPEND PROPERTY LINK_DEPENDS ${packaged})
    add_custom_command(OUTPUT ${PB_WEB_OUT}/index.html
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PB_WEB_OUT}
        COMMAND ${CMAKE_COMMAND} -E copy ${web}/index.html ${PB_WEB_OUT}/index.html
        DEPENDS ${web}/index.html)
    add_custom_target(pb_web_page ALL DEPENDS ${PB_WEB_OUT}/index.html)

    # The course maker, in a worker of the page's own (web/course_worker.js): the generator, the
    # world it proves a course in, and what it reads (the section table, the scenes' prefabs).
    set_target_properties(pitchburst-courses PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PB_WEB_OUT})
    target_link_options(pitchburst-courses PRIVATE ${common}
        -sENVIRONMENT=worker -sFORCE_FILESYSTEM=1
        "SHELL:--preload-file ${assets}/scenes/prefabs@/assets/scenes/prefabs"
        "SHELL:--preload-file ${assets}/courses@/assets/courses"
        -sEXPORTED_FUNCTIONS=_main,_htons,_ntohs
        -sEXPORTED_RUNTIME_METHODS=ccall)
    file(GLOB_RECURSE course_files CONFIGURE_DEPENDS ${assets}/scenes/prefabs/* ${assets}/courses/*)
    set_property(TARGET pitchburst-courses APPEND PROPERTY LINK_DEPENDS ${course_files})
    add_custom_command(OUTPUT ${PB_WEB_OUT}/course_worker.js
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PB_WEB_OUT}
        COMMAND ${CMAKE_COMMAND} -E copy ${web}/course_worker.js ${PB_WEB_OUT}/course_worker.js
        DEPENDS ${web}/course_worker.js)
    add_custom_target(pb_web_course_worker ALL DEPENDS ${PB_WEB_OUT}/course_worker.js)

    # The headless runner as a command for node, on the real file system, with the caller's environment.
    set_target_properties(pitchburst-sim PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${PB_WEB_NODE_OUT})
    target_link_options(pitchburst-sim PRIVATE ${common}
        -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sEXPORTED_FUNCTIONS=_main,_htons,_ntohs "SHELL:--pre-js ${web}/node_pre.js")
    set_property(TARGET pitchburst-sim APPEND PROPERTY LINK_DEPENDS ${web}/node_pre.js)
    file(MAKE_DIRECTORY ${PB_WEB_NODE_OUT})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${PB_WEB_NODE_OUT}/assets SYMBOLIC)
endfunction()
