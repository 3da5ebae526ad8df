#include "app/trainer_window.h"

#include <array>

#include "app/form_texts.h"
#include "trainer/window_events.h"

namespace app {

namespace {

using platform::Bind;
using platform::Event;
using platform::TextLayout;
using platform::UnitKind;

// The texts are kept as the code page 936 bytes the form was made with; the runtime decodes
// them for display, so they read right whatever the system's code page.

using form_texts::kCaption;
using form_texts::kCredit;
using form_texts::kKeyList;
using form_texts::kNote;

constexpr platform::FontSpec kKeyListFont{form_texts::kKeyListFace, -16, 400};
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
