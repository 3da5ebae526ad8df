# Writes an icon file's bytes as a C++ array, so the executable carries its icon as the Windows
# build carries it in its resources, and with it the PNG files of the larger sizes drawn beside
# it, which scaled desktops take for the title bar and the task switcher. Run with
# -DNAME=<resource name> -DINPUT=<.ico> -DIMAGES=<.png files, separated by |> -DOUTPUT=<.h>.
function(vt_bytes_of file out)
  file(READ "${file}" bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
  set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

vt_bytes_of("${INPUT}" bytes)
string(REPLACE "|" ";" images "${IMAGES}")
set(arrays "")
set(names)
set(count 0)
foreach(image IN LISTS images)
  vt_bytes_of("${image}" image_bytes)
  string(APPEND arrays "inline constexpr unsigned char kImage${count}[] = {\n    ${image_bytes}};\n")
  list(APPEND names kImage${count})
  math(EXPR count "${count} + 1")
endforeach()
list(JOIN names ", " names)
file(WRITE "${OUTPUT}.tmp"
"// Made from ${NAME}'s icon file by embed_icon.cmake when the backend is built.
#pragma once

#include <array>
#include <span>

namespace platform::x11::embedded {

inline constexpr char kIconName[] = \"${NAME}\";
inline constexpr unsigned char kIconFile[] = {
    ${bytes}};

// The same icon at larger sizes, one PNG file each.
${arrays}inline constexpr std::array<std::span<const unsigned char>, ${count}> kIconImages{${names}};

}  // namespace platform::x11::embedded
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
