set(VT_MINGW_TRIPLE x86_64-w64-mingw32)
set(VT_WINE_BITS 64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
