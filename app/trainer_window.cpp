#include "app/trainer_window.h"

#include <array>

#include "trainer/hotkeys.h"

namespace app {

namespace {

using platform::Bind;
using platform::Event;
using platform::TextLayout;
using platform::UnitKind;

// The texts are kept as the code page 936 bytes the form was made with; the runtime decodes
// them for display, so they read right whatever the system's code page.

// "Vantrope修改器V1.0  By：Ketterly"
constexpr std::string_view kCaption = "Vantrope\xd0\xde\xb8\xc4\xc6\xf7V1.0  By\xa3\xbaKetterly";

// "1得到神秘武器    \r\n2装甲全满   \r\n3体力全满   \r\n4通缉级别变为0 \r\n5得到一辆坦克   \r\n"
// "6附近车辆爆炸   \r\n7得到最快的跑车 \r\n8得到拉力赛车    \r\n9变成黑手党成员"
constexpr std::string_view kKeyList =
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
constexpr std::string_view kCredit =
    "\xd6\xc6\xd7\xf7\xc8\xcb\xa3\xba"
    "By:Ketterly";

// "开户功能是按F1 F2 不是1 2"
constexpr std::string_view kNote =
    "\xbf\xaa\xbb\xa7\xb9\xa6\xc4\xdc\xca\xc7\xb0\xb4"
    "F1 F2 \xb2\xbb\xca\xc7"
    "1 2";

// "宋体" (SimSun)
constexpr platform::FontSpec kKeyListFont{"\xcb\xce\xcc\xe5", -16, 400};
constexpr platform::FontSpec kStockFont{};

constexpr std::array kUnits{
    //                      name       kind               left top  width height visible text
    platform::UnitDef{"TrainerWindow", UnitKind::Window, 50, 50, 380, 184, true, kCaption},
    platform::UnitDef{"标签3", UnitKind::Label, 216, 0, 160, 152, true, kNote, kStockFont,
                      TextLayout::SingleLineCentred},
    platform::UnitDef{"标签2", UnitKind::Label, 120, 0, 128, 152, true, kCredit, kStockFont,
                      TextLayout::SingleLineCentred},
    platform::UnitDef{"标签1", UnitKind::Label, 0, 1, 376, 151, true, kKeyList, kKeyListFont,
                      TextLayout::WrappedFromTop},
    platform::UnitDef{"时钟2", UnitKind::Timer, 152, 176, 56, 32, false, {}},
    platform::UnitDef{"时钟1", UnitKind::Timer, 56, 160, 56, 40, false, {}},
};

// The trainer works on this form's window, and its hotkeys' presses arrive at the key list.
void OnWindowCreated() {
  trainer::RegisterTrainerHotkeys({&trainerWindow, TrainerWindow, KeyList});
}

constexpr std::array kBindings{
    platform::Binding{TrainerWindow, Event::Created, Bind<&OnWindowCreated>},
    platform::Binding{KeyList, Event::Feedback, Bind<&trainer::DispatchHotkey>},
    platform::Binding{KeyList, Event::DoubleClick, Bind<&trainer::HideOnDoubleClick>},
    platform::Binding{QuiltboxTimer, Event::Periodic, Bind<&trainer::OnQuiltboxTimer>},
    platform::Binding{MarbleGateTimer, Event::Periodic, Bind<&trainer::OnMarbleGateTimer>},
};

// Pink, blue-violet, green, top to bottom.
constexpr std::array kGradient{
    platform::Rgb{255, 80, 128},
    platform::Rgb{88, 48, 224},
    platform::Rgb{0, 255, 0},
};

}  // namespace

constinit const platform::Form trainerWindow{kUnits, kBindings, kGradient,
                                             platform::WindowSettings{true, "DEFAULT_ICON"}};

}  // namespace app
