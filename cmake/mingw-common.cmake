# Shared by both MinGW toolchain files; VT_MINGW_TRIPLE and VT_WINE_BITS are set by the includer.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model is what GoogleTest's std::mutex needs; the product uses no threads.
set(CMAKE_C_COMPILER ${VT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VT_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${VT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Static runtime: the executables must import nothing but the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(VT_WINE_BITS ${VT_WINE_BITS} CACHE INTERNAL "")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${VT_WINE_BITS};${CMAKE_BINARY_DIR}/wineprefix")
