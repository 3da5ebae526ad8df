#pragma once
// The form's texts, as the code page 936 bytes the form was made with. Kept apart from the form
// so the benchmark's text floor shows exactly these bytes without linking the program.

#include <string_view>

namespace app::form_texts {

// "Vantrope修改器V1.0  By：Ketterly"
inline constexpr std::string_view kCaption =
    "Vantrope\xd0\xde\xb8\xc4\xc6\xf7V1.0  By\xa3\xbaKetterly";

// "1得到神秘武器    \r\n2装甲全满   \r\n3体力全满   \r\n4通缉级别变为0 \r\n5得到一辆坦克   \r\n"
// "6附近车辆爆炸   \r\n7得到最快的跑车 \r\n8得到拉力赛车    \r\n9变成黑手党成员"
inline constexpr std::string_view kKeyList =
    "1\xb5\xc3\xb5\xbd\xc9\xf1\xc3\xd8\xce\xe4\xc6\xf7    \r\n"
    "2\xd7\xb0\xbc\xd7\xc8\xab\xc2\xfa   \r\n"
    "3\xcc\xe5\xc1\xa6\xc8\xab\xc2\xfa   \r\n"
    "4\xcd\xa8\xbc\xa9\xbc\xb6\xb1\xf0\xb1\xe4\xce\xaa"
    "0 \r\n"
    "5\xb5\xc3\xb5\xbd\xd2\xbb\xc1\xbe\xcc\xb9\xbf\xcb   \r\n"
    "6\xb8\xbd\xbd\xfc\xb3\xb5\xc1\xbe\xb1\xac\xd5\xa8   \r\n"
    "7\xb5\xc3\xb5\xbd\xd7\xee\xbf\xec\xb5\xc4\xc5\xdc\xb3\xb5 \r\n"
    "8\xb5\xc3\xb5\xbd\xc0\xad\xc1\xa6\xc8\xfc\xb3\xb5    \r\n"
    "9\xb1\xe4\xb3\xc9\xba\xda\xca\xd6\xb5\xb3\xb3\xc9\xd4\xb1";

// "制作人：By:Ketterly"
inline constexpr std::string_view kCredit =
    "\xd6\xc6\xd7\xf7\xc8\xcb\xa3\xba"
    "By:Ketterly";

// "开户功能是按F1 F2 不是1 2"
inline constexpr std::string_view kNote =
    "\xbf\xaa\xbb\xa7\xb9\xa6\xc4\xdc\xca\xc7\xb0\xb4"
    "F1 F2 \xb2\xbb\xca\xc7"
    "1 2";

// "宋体" (SimSun), the key list's face
inline constexpr std::string_view kKeyListFace = "\xcb\xce\xcc\xe5";

// The same texts in English, for a player who reads no Chinese: ASCII, so the same bytes in code
// page 936. All three labels draw them in the system's stock GUI font, which every Windows has
// and which on Linux is the package's font; short enough for the key list's strip in it.
namespace english {

inline constexpr std::string_view kCaption = "Vantrope Trainer V1.0  By: Ketterly";
inline constexpr std::string_view kKeyList =
    "1 Mystery weapon\r\n"
    "2 Full armour\r\n"
    "3 Full health\r\n"
    "4 Wanted level 0\r\n"
    "5 Get a tank\r\n"
    "6 Exploding cars\r\n"
    "7 Fastest car\r\n"
    "8 Get a rally car\r\n"
    "9 Join the mafia";
inline constexpr std::string_view kCredit = "Made by: Ketterly";
inline constexpr std::string_view kNote = "Open account: F1 F2, not 1 2";

}  // namespace english

}  // namespace app::form_texts
