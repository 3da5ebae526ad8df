set(VT_MINGW_TRIPLE i686-w64-mingw32)
set(VT_WINE_BITS 32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
