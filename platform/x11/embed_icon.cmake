# Writes an icon file's bytes as a C++ array, so the executable carries its window's icon as the
# Windows build carries its icon in its resources. Run with -DNAME=<resource name>
# -DINPUT=<.ico> -DOUTPUT=<.h>.
file(READ "${INPUT}" bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Made from ${NAME}'s icon file by embed_icon.cmake when the backend is built.
#pragma once

namespace platform::x11::embedded {

inline constexpr char kIconName[] = \"${NAME}\";
inline constexpr unsigned char kIconFile[] = {
    ${bytes}};

}  // namespace platform::x11::embedded
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
