# Cross build for the browser with Debian's emscripten: WebAssembly and the
# JavaScript that loads it, from emscripten's own clang.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The link step runs emscripten's JavaScript optimiser under node, which looks
# for acorn among node's own modules. Where node is not Debian's it does not
# look where Debian installs node-acorn, so every link is told where that is.
find_path(ROSEFALL_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_CMAKE_FIND_ROOT_PATH
          NO_DEFAULT_PATH REQUIRED)
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${ROSEFALL_NODE_MODULES})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${ROSEFALL_NODE_MODULES})

# The session reports a routine's run-time error and its end by exceptions.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
