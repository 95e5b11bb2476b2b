# Cross-builds for 64-bit Windows with Debian's MinGW-w64, and runs what it built
# under Wine: `ctest` in such a build runs the tests' .exe files through Wine.
#
# The posix thread model, because GCC's default win32 model has no std::thread or
# std::mutex. Everything is linked statically: otherwise each .exe needs three of
# the compiler's DLLs beside it, and without them it only exits with code 53.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# BOTH: GoogleTest is built for Windows into a folder of the build tree (see the Makefile).
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Debian puts Wine's 64-bit loader beside its other parts, not on the path.
find_program(RAVELON_WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine NO_DEFAULT_PATH)
if(NOT RAVELON_WINE)
  find_program(RAVELON_WINE NAMES wine)
endif()
if(RAVELON_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${RAVELON_WINE})
endif()
