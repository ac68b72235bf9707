# Cross-builds the Windows half of the platform layer, the upscaler bridge and their tests with
# MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix); CTest runs the test programs through Wine.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DLAUNCHER_PLATFORM_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LAUNCHER_MINGW_PREFIX x86_64-w64-mingw32)
# The posix thread model: std::thread and std::mutex need it with this compiler release.
find_program(CMAKE_CXX_COMPILER NAMES ${LAUNCHER_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${LAUNCHER_MINGW_PREFIX}-gcc-posix)
find_program(CMAKE_RC_COMPILER NAMES ${LAUNCHER_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${LAUNCHER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Header-only libraries of the build machine (doctest) serve the cross build as well.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

# The MinGW runtime linked in, so Wine needs no path to the compiler's DLLs, and a game that
# loads the bridge gets no compiler DLLs of ours beside its own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The test programs run under Wine through winetest.sh (see WineTests.cmake).
find_program(LAUNCHER_WINE NAMES wine)
if(LAUNCHER_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/winetest.sh)
endif()
