// The hotkey and press-key services against the real user32.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/win32/win32.h"
#include "tests/support/register_hotkey.h"
#include "trainer/typist.h"

namespace {

using platform::win32::kHotkeyFeedbackMessage;

struct Received {
  HWND to;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Received> feedback;   // what the receivers got
std::vector<WPARAM> hotkeysSeen;  // WM_HOTKEY as the window's own procedure saw it

LRESULT CALLBACK ReceiverProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == kHotkeyFeedbackMessage) {
    feedback.push_back({h, w, l});
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

LRESULT CALLBACK OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_HOTKEY) hotkeysSeen.push_back(w);
  return DefWindowProcW(h, m, w, l);
}

HWND MakeWindow(const wchar_t* cls, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = cls;
  RegisterClassW(&wc);
  return CreateWindowExW(0, cls, cls, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

// One window and two receivers for the whole process: the service hooks the window once for
// the life of the process, as it does in the trainer.
struct Fixture {
  HWND window = MakeWindow(L"VtHotkeyOwner", OwnerProc);
  HWND receiverA = MakeWindow(L"VtReceiverA", ReceiverProc);
  HWND receiverB = MakeWindow(L"VtReceiverB", ReceiverProc);
  WNDPROC original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  std::int32_t first = 0, second = 0;
};

Fixture& SharedFixture() {
  static Fixture f = [] {
    Fixture f;
    f.first =
        testsupport::RegisterHotkey(reinterpret_cast<platform::NativeHandle>(f.window),
                                    reinterpret_cast<platform::NativeHandle>(f.receiverA), VK_F13);
    return f;
  }();
  return f;
}

platform::NativeHandle AsHandle(HWND h) { return reinterpret_cast<platform::NativeHandle>(h); }

TEST(HotkeyService, TheFirstRegistrationSubclassesTheWindowAndLaterOnesKeepTheHook) {
  Fixture& f = SharedFixture();
  EXPECT_EQ(f.first, platform::kFirstHotkeyId);
  const auto hooked = GetWindowLongPtrW(f.window, GWLP_WNDPROC);
  EXPECT_NE(hooked, reinterpret_cast<LONG_PTR>(f.original));
  f.second = testsupport::RegisterHotkey(AsHandle(f.window), AsHandle(f.receiverA), VK_F14);
  EXPECT_EQ(f.second, platform::kFirstHotkeyId + 1);
  EXPECT_EQ(GetWindowLongPtrW(f.window, GWLP_WNDPROC), hooked);
}

TEST(HotkeyService, AnIssuedHotkeyBecomesOneFeedbackMessageAndStillReachesTheWindow) {
  Fixture& f = SharedFixture();
  feedback.clear();
  hotkeysSeen.clear();
  SendMessageW(f.window, WM_HOTKEY, static_cast<WPARAM>(f.first), MAKELPARAM(0, VK_F13));
  ASSERT_EQ(feedback.size(), 1u);
  EXPECT_EQ(feedback[0].to, f.receiverA);
  EXPECT_EQ(feedback[0].wParam, static_cast<WPARAM>(f.first));
  EXPECT_EQ(feedback[0].lParam, 0);
  EXPECT_EQ(hotkeysSeen, (std::vector<WPARAM>{static_cast<WPARAM>(f.first)}));

  // Other messages go straight through.
  EXPECT_EQ(SendMessageW(f.window, WM_GETTEXTLENGTH, 0, 0), 13);
}

TEST(HotkeyService, IdentifiersNeverIssuedProduceNoFeedback) {
  Fixture& f = SharedFixture();
  feedback.clear();
  hotkeysSeen.clear();
  const WPARAM unknown[] = {0, platform::kFirstHotkeyId - 1, 40000, static_cast<WPARAM>(-1)};
  for (WPARAM id : unknown) SendMessageW(f.window, WM_HOTKEY, id, 0);
  EXPECT_TRUE(feedback.empty());
  EXPECT_EQ(hotkeysSeen.size(), std::size(unknown));  // the window still saw every one
}

TEST(HotkeyService, ARefusedRegistrationGivesZeroAndUsesUpItsIdentifier) {
  Fixture& f = SharedFixture();
  // F15 taken first, so the second registration of the same key is refused.
  const std::int32_t taken =
      testsupport::RegisterHotkey(AsHandle(f.window), AsHandle(f.receiverA), VK_F15);
  ASSERT_NE(taken, 0);
  EXPECT_EQ(testsupport::RegisterHotkey(AsHandle(f.window), AsHandle(f.receiverA), VK_F15), 0);
  const std::int32_t next =
      testsupport::RegisterHotkey(AsHandle(f.window), AsHandle(f.receiverA), VK_F16);
  EXPECT_EQ(next, taken + 2);

  // The refused identifier was issued, so a WM_HOTKEY carrying it is still delivered.
  feedback.clear();
  SendMessageW(f.window, WM_HOTKEY, static_cast<WPARAM>(taken + 1), 0);
  EXPECT_EQ(feedback.size(), 1u);
}

TEST(HotkeyService, EachRegistrationNamesTheReceiverOfAllPresses) {
  Fixture& f = SharedFixture();
  testsupport::RegisterHotkey(AsHandle(f.window), AsHandle(f.receiverB), VK_F17);
  feedback.clear();
  SendMessageW(f.window, WM_HOTKEY, static_cast<WPARAM>(f.first), 0);
  ASSERT_EQ(feedback.size(), 1u);
  EXPECT_EQ(feedback[0].to, f.receiverB);
}

TEST(HotkeyService, ARealKeyPressOfARegisteredKeyArrivesAsFeedback) {
  Fixture& f = SharedFixture();
  const std::int32_t id =
      testsupport::RegisterHotkey(AsHandle(f.window), AsHandle(f.receiverA), VK_F18);
  ASSERT_NE(id, 0);
  feedback.clear();
  keybd_event(VK_F18, 0, 0, 0);
  keybd_event(VK_F18, 0, KEYEVENTF_KEYUP, 0);
  MSG msg;
  for (int i = 0; i < 200 && feedback.empty(); ++i) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  ASSERT_EQ(feedback.size(), 1u);
  EXPECT_EQ(feedback[0].wParam, static_cast<WPARAM>(id));
  EXPECT_EQ(feedback[0].to, f.receiverA);
}

struct KeyDown {
  WPARAM virtualKey;
  UINT scanCode;
  friend bool operator==(const KeyDown&, const KeyDown&) = default;
};
std::vector<KeyDown> editKeyDowns;  // as the edit control's own messages carry them
WNDPROC editProc = nullptr;

LRESULT CALLBACK RecordingEditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_KEYDOWN) editKeyDowns.push_back({w, static_cast<UINT>((l >> 16) & 0xFF)});
  return CallWindowProcW(editProc, h, m, w, l);
}

// A character this thread's layout has no key for; 0 if it has a key for every one.
char CharacterWithoutAKey() {
  const HKL layout = GetKeyboardLayout(0);
  for (int c = 1; c < 256; ++c) {
    if ((VkKeyScanExA(static_cast<char>(c), layout) & 0xFF) == 0xFF) return static_cast<char>(c);
  }
  return 0;
}

// A code typed into a focused edit control, in one burst and paced: the window receives the
// letters' plain keys, each with the scan code the layout gives it, and the paced keys are
// driven by the message loop's timer. A character in it that no key types sends nothing at all.
TEST(PressKey, TypesACodeIntoTheFocusedEditControlWithTheLayoutsScanCodes) {
  HWND top = CreateWindowExW(0, L"STATIC", L"typing target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10,
                             10, 300, 100, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 280, 24, top, nullptr,
                              nullptr, nullptr);
  editProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingEditProc)));
  SetForegroundWindow(top);
  SetFocus(edit);
  ASSERT_EQ(GetFocus(), edit);

  std::vector<KeyDown> want;
  const HKL layout = GetKeyboardLayout(0);
  for (char c : std::string_view("QUILTBOX")) {
    want.push_back({static_cast<WPARAM>(c), MapVirtualKeyExA(c, MAPVK_VK_TO_VSC, layout)});
    EXPECT_NE(want.back().scanCode, 0u) << c;
  }
  const char noKey = CharacterWithoutAKey();
  ASSERT_NE(noKey, 0) << "the layout has a key for every character";
  const std::string withoutAKey = std::string("QUILT") + noKey + "BOX";
  struct Case {
    int pace;
    std::string_view code;
  };
  for (const Case& c :
       {Case{0, "QUILTBOX"}, Case{20, "QUILTBOX"}, Case{0, withoutAKey}, Case{20, withoutAKey}}) {
    SCOPED_TRACE(testing::Message() << "pace " << c.pace << ", code of " << c.code.size());
    SetWindowTextW(edit, L"");
    editKeyDowns.clear();
    trainer::Typist typist;
    typist.SetPace(c.pace);
    typist.Type(c.code);
    wchar_t text[64] = {};
    MSG msg;
    for (int i = 0; i < 500 && (GetWindowTextLengthW(edit) < 8 || typist.busy()); ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(5);
    }
    EXPECT_FALSE(typist.busy());
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::wstring(text), L"quiltbox");
    EXPECT_EQ(editKeyDowns, want);
  }
  // A code of the player's own comes out as written, at once and paced: the layout's Shift for
  // the capitals and the punctuation, and the named keys doing what they do in a text field.
  for (const int pace : {0, 20}) {
    SCOPED_TRACE(testing::Message() << "own code at pace " << pace);
    SetWindowTextW(edit, L"");
    trainer::Typist typist;
    typist.SetPace(pace);
    typist.Type({"Go Up!{Left}{Backspace}", true});
    wchar_t text[64] = {};
    MSG msg;
    for (int i = 0; i < 500 && (GetWindowTextLengthW(edit) != 5 || typist.busy()); ++i) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(5);
    }
    EXPECT_FALSE(typist.busy());
    GetWindowTextW(edit, text, 64);
    EXPECT_EQ(std::wstring(text), L"Go U!");
    EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0) << "Shift is left down";
  }
  DestroyWindow(top);
}

}  // namespace
