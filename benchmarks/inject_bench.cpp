// In-process timings of the trainer's key path against the real user32:
//   type   the program's typist typing the longest code (22 characters, 44 key events), keys
//          landing in a focused window of our own; a code of the player's own as long; and the
//          longest code again while a named game is watched for
//   hotkey a WM_HOTKEY sent to the real trainer window until the feedback handler returns:
//          the window hook, the feedback message, the trainer's OnHotkey and key 3's code typed
// plus the pieces the typing is made of, so a slow total can be traced to its part.
// Every repetition's keys are drained and counted outside the timed region: a run whose keys
// went astray reports failure instead of a flattering figure.
// Prints one "samples NAME US..." line per case: every repetition's time in microseconds, in
// the order taken; the report makes its medians and percentiles from them.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "app/trainer_window.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "trainer/trainer.h"
#include "trainer/typist.h"

namespace {

constexpr std::string_view kLongestCode = "PUMPKINLANTERNSGLOWDIM";
// A code of the player's own of the same length, typed key by key as the layout has them.
constexpr trainer::Code kOwnCode{"pumpkinlanternsglowdim", true};
constexpr std::string_view kKey3Code = "QUILTBOX";
constexpr WPARAM kKey3HotkeyId = 33003;  // the third identifier the hotkey service hands out

int keyDowns = 0;
int keyUps = 0;

LRESULT CALLBACK SinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN) ++keyDowns;
  if (message == WM_KEYUP) ++keyUps;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double Microseconds(LONGLONG ticks) {
  static const double perTick = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1e6 / static_cast<double>(f.QuadPart);
  }();
  return static_cast<double>(ticks) * perTick;
}

LONGLONG Ticks() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart;
}

void DispatchAll() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Dispatches until `presses` key-downs and key-ups have reached the sink, then whatever else
// is queued; false if they have not all arrived within two seconds.
bool DrainKeys(int presses) {
  const DWORD deadline = GetTickCount() + 2000;
  for (;;) {
    DispatchAll();
    if (keyDowns >= presses && keyUps >= presses) break;
    if (static_cast<LONG>(GetTickCount() - deadline) > 0) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  DispatchAll();
  const bool ok = keyDowns == presses && keyUps == presses;
  if (!ok)
    std::fprintf(stderr, "expected %d presses, got %d downs and %d ups\n", presses, keyDowns,
                 keyUps);
  keyDowns = keyUps = 0;
  return ok;
}

HWND MakeSink() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SinkProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VtBenchSink";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"VtBenchSink", L"Key sink", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200,
                              nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

bool Focus(HWND hwnd) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    DispatchAll();
    if (GetForegroundWindow() == hwnd && GetFocus() == hwnd) return true;
    Sleep(20);
  }
  std::fprintf(stderr, "the key sink could not take the focus\n");
  return false;
}

void Report(const char* name, const std::vector<double>& us) {
  std::printf("samples %s", name);
  for (const double one : us) std::printf(" %.2f", one);
  std::printf("\n");
  std::fflush(stdout);
}

// One timed thing: `body` is timed, `after` runs outside the timed region and may fail the run.
struct Case {
  const char* name;
  std::function<void()> body;
  std::function<bool()> after = [] { return true; };
};

// Runs the cases' repetitions in turn (one of each, then again), so that cases compared with
// each other see the same conditions on a machine that others share.
bool Measure(int reps, std::initializer_list<Case> cases) {
  std::vector<std::vector<double>> us(cases.size());
  for (auto& v : us) v.reserve(static_cast<std::size_t>(reps));
  for (int i = 0; i < reps; ++i) {
    std::size_t c = 0;
    for (const Case& one : cases) {
      const LONGLONG start = Ticks();
      one.body();
      const LONGLONG end = Ticks();
      us[c++].push_back(Microseconds(end - start));
      if (!one.after()) {
        std::fprintf(stderr, "%s: repetition %d failed\n", one.name, i);
        return false;
      }
    }
  }
  std::size_t c = 0;
  for (const Case& one : cases) Report(one.name, us[c++]);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (reps <= 0) return 2;
  const int longest = static_cast<int>(kLongestCode.size());
  const int key3 = static_cast<int>(kKey3Code.size());

  HWND sink = MakeSink();
  if (!sink || !Focus(sink)) return 1;
  // A few untimed rounds first: the first injection pays for the server's and user32's
  // one-time keyboard set-up.
  for (int i = 0; i < 5; ++i) {
    app::ProgramTrainer().typist().Type(kLongestCode);
    if (!DrainKeys(longest)) return 1;
  }

  // The same 44 events without the trainer's code around them: one keybd_event at a time,
  // and all in one SendInput.
  static BYTE keys[32];
  static INPUT batch[64];
  for (int i = 0; i < longest; ++i) {
    keys[i] = static_cast<BYTE>(kLongestCode[i]);
    for (int up = 0; up < 2; ++up) {
      INPUT& in = batch[2 * i + up];
      in.type = INPUT_KEYBOARD;
      in.ki.wVk = keys[i];
      in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    }
  }
  // The typing's parts and what they stand on go in the same turn, so that the figures can be
  // added up. An event that is already set makes WaitForSingleObject one plain request to the
  // wineserver, for scale.
  auto drainLongest = [&] { return DrainKeys(longest); };
  HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  if (!Measure(reps, {
                         {"type_code_44_events",
                          [] { app::ProgramTrainer().typist().Type(kLongestCode); }, drainLongest},
                         {"type_own_code_44_events",
                          [] { app::ProgramTrainer().typist().Type(kOwnCode); }, drainLongest},
                         {"sys_keybd_event_44",
                          [&] {
                            for (int i = 0; i < longest; ++i) {
                              keybd_event(keys[i], 0, 0, 0);
                              keybd_event(keys[i], 0, KEYEVENTF_KEYUP, 0);
                            }
                          },
                          drainLongest},
                         {"sys_send_input_batch_44",
                          [&] { SendInput(static_cast<UINT>(2 * longest), batch, sizeof(INPUT)); },
                          drainLongest},
                         {"part_key_for", [] { (void)platform::KeyFor('P'); }},
                         {"part_press_key_2_events", [] { platform::PressKey('P'); },
                          [] { return DrainKeys(1); }},
                         {"sys_server_request", [&] { WaitForSingleObject(event, 0); }},
                     }))
    return 1;
  CloseHandle(event);

  // With a game named, every key press passes through the trainer's keyboard hook, its own
  // typing included.
  platform::WatchForeground([](void*) {}, nullptr);
  if (!Measure(reps, {{"type_code_44_events_game_named",
                       [] { app::ProgramTrainer().typist().Type(kLongestCode); }, drainLongest}}))
    return 1;
  platform::WatchForeground(nullptr, nullptr);

  // The real form, as the program loads it: its created event registers the digit hotkeys.
  platform::InitRuntime();
  platform::LoadStartupWindow(app::trainerWindow);
  DispatchAll();
  const HWND trainerWindow =
      reinterpret_cast<HWND>(platform::UnitHandle(app::trainerWindow, app::TrainerWindow));
  if (!trainerWindow ||
      app::ProgramTrainer().Keys()[2].id != static_cast<std::int32_t>(kKey3HotkeyId)) {
    std::fprintf(stderr, "the trainer window did not get key 3's hotkey (id %d)\n",
                 static_cast<int>(app::ProgramTrainer().Keys()[2].id));
    return 1;
  }
  // The keys go to the focus, as they would to a game: give it back to the sink.
  if (!Focus(sink)) return 1;
  for (int i = 0; i < 5; ++i) {
    SendMessageW(trainerWindow, WM_HOTKEY, kKey3HotkeyId, 0);
    if (!DrainKeys(key3)) return 1;
  }
  auto drainKey3 = [&] { return DrainKeys(key3); };
  if (!Measure(reps,
               {
                   {"hotkey_to_handler_return",
                    [&] { SendMessageW(trainerWindow, WM_HOTKEY, kKey3HotkeyId, 0); }, drainKey3},
                   {"type_code_16_events", [] { app::ProgramTrainer().typist().Type(kKey3Code); },
                    drainKey3},
               }))
    return 1;

  // A full repaint of the trainer window and its labels, drawn at once: the gradient is one
  // stretched one-pixel column (StretchDIBits) per label.
  Measure(reps / 5 > 0 ? reps / 5 : 1,
          {{"paint_trainer_window",
            [&] {
              RedrawWindow(trainerWindow, nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            },
            [] {
              DispatchAll();
              return true;
            }}});

  DestroyWindow(trainerWindow);
  DestroyWindow(sink);
  DispatchAll();
  return platform::FinishRuntime();
}
