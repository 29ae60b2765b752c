# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix threads
# variant, which std::thread and friends need). The program is linked statically
# so that rosefall.exe runs with nothing but Windows' own DLLs; programs built
# here run under Wine, for the tests and for try_run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ROSEFALL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ROSEFALL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ROSEFALL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ROSEFALL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ROSEFALL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No libgcc, libstdc++ or winpthread DLL next to the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian installs the 64-bit loader outside PATH; /usr/bin/wine finds it too.
# Only the tests run what is built, so the programs build without Wine.
find_program(ROSEFALL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ROSEFALL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ROSEFALL_WINE})
endif()
