// The end-to-end tests' game: a window that reads the keyboard each of the six ways games do,
// every way on its own, and prints on stdout each key a way saw go down, as it happens, one
// "WAY KEY" line per key, KEY a letter or a top-row digit:
//   msg      WM_KEYDOWN in the focused window, by virtual key
//   rawvk    raw input (WM_INPUT, delivered even without the focus), by RAWKEYBOARD.VKey
//   rawsc    raw input by RAWKEYBOARD.MakeCode, the scan code mapped back to a virtual key
//            (scan code 0 maps to nothing)
//   dibuf    DirectInput 8 keyboard, buffered data; its DIK_ codes are scan codes
//   distate  DirectInput 8 keyboard state, polled once a 16 ms frame: keys that were up at the
//            last frame and are down at this one
//   async    GetAsyncKeyState for A-Z, polled once a frame the same way
// The two polled ways see only what is down when a frame looks, as such games do. Digits are
// there because a hotkey press never reaches the window but does reach the raw ways, which
// tells a test that the press got as far as the trainer. It also prints "ready" once every way
// is set up, "error WAY WHAT" for a way that could not be, and "focus 1" or "focus 0" when the
// window gains or loses the keyboard focus.

#define WIN32_LEAN_AND_MEAN
#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
// After windows.h, which it needs.
#include <dinput.h>

#include <array>
#include <cstdio>

#include "helper_window.h"

namespace {

constexpr LONGLONG kFrameMicros = 16000;

HWND window = nullptr;
IDirectInput8W* input = nullptr;
IDirectInputDevice8W* keyboard = nullptr;
std::array<BYTE, 256> lastState{};
std::array<bool, 26> lastAsync{};

void Report(const char* way, char key) {
  std::printf("%s %c\n", way, key);
  std::fflush(stdout);
}

void Error(const char* way, const char* what, long code) {
  std::printf("error %s %s %08lx\n", way, what, static_cast<unsigned long>(code));
  std::fflush(stdout);
}

// Reports a virtual key if it is a letter's or a top-row digit's (their virtual keys are their
// characters).
void ReportKey(const char* way, UINT virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
    Report(way, static_cast<char>(virtualKey));
  }
}

// Scan codes (DirectInput's DIK_ codes are the same numbers) through the system's layout.
void ReportScanCode(const char* way, UINT scanCode) {
  if (scanCode != 0) ReportKey(way, MapVirtualKeyW(scanCode, MAPVK_VSC_TO_VK));
}

void OnRawInput(HRAWINPUT handle) {
  RAWINPUT raw;
  UINT size = sizeof(raw);
  if (GetRawInputData(handle, RID_INPUT, &raw, &size, sizeof(RAWINPUTHEADER)) == UINT(-1)) return;
  if (raw.header.dwType != RIM_TYPEKEYBOARD || (raw.data.keyboard.Flags & RI_KEY_BREAK)) return;
  ReportKey("rawvk", raw.data.keyboard.VKey);
  ReportScanCode("rawsc", raw.data.keyboard.MakeCode);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      ReportKey("msg", static_cast<UINT>(wParam));
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Keys typed while another window has the focus never come as messages: worth knowing
      // when the message way misses some.
      std::printf("focus %d\n", message == WM_SETFOCUS ? 1 : 0);
      std::fflush(stdout);
      break;
    case WM_INPUT:
      OnRawInput(reinterpret_cast<HRAWINPUT>(lParam));
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

bool SetUpRawInput() {
  RAWINPUTDEVICE device{};
  device.usUsagePage = 1;  // generic desktop
  device.usUsage = 6;      // keyboard
  device.dwFlags = RIDEV_INPUTSINK;
  device.hwndTarget = window;
  if (RegisterRawInputDevices(&device, 1, sizeof(device))) return true;
  Error("raw", "RegisterRawInputDevices", static_cast<long>(GetLastError()));
  return false;
}

// Reports a DirectInput set-up step that failed; true if it did.
bool Failed(const char* step, HRESULT hr) {
  if (SUCCEEDED(hr)) return false;
  Error("di", step, hr);
  return true;
}

// Non-exclusive and in the background: the device reads keys whichever window has the focus,
// so no window manager is needed to make the game the active window for DirectInput.
bool SetUpDirectInput(HINSTANCE instance) {
  if (Failed("DirectInput8Create",
             DirectInput8Create(instance, DIRECTINPUT_VERSION, IID_IDirectInput8W,
                                reinterpret_cast<void**>(&input), nullptr)) ||
      Failed("CreateDevice", input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr)) ||
      Failed("SetDataFormat", keyboard->SetDataFormat(&c_dfDIKeyboard)) ||
      Failed("SetCooperativeLevel",
             keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND))) {
    return false;
  }
  DIPROPDWORD buffer{};
  buffer.diph.dwSize = sizeof(buffer);
  buffer.diph.dwHeaderSize = sizeof(buffer.diph);
  buffer.diph.dwHow = DIPH_DEVICE;
  buffer.dwData = 256;
  return !Failed("SetProperty", keyboard->SetProperty(DIPROP_BUFFERSIZE, &buffer.diph)) &&
         !Failed("Acquire", keyboard->Acquire());
}

void PollDirectInput() {
  std::array<DIDEVICEOBJECTDATA, 64> events;
  for (;;) {
    DWORD count = static_cast<DWORD>(events.size());
    HRESULT hr = keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), events.data(), &count, 0);
    if (hr == DIERR_INPUTLOST || hr == DIERR_NOTACQUIRED) {
      keyboard->Acquire();
      return;
    }
    if (FAILED(hr)) return;
    for (DWORD i = 0; i < count; ++i) {
      if (events[i].dwData & 0x80) ReportScanCode("dibuf", events[i].dwOfs);
    }
    // DI_BUFFEROVERFLOW included: what the buffer kept has been read; carry on draining.
    if (count < events.size()) break;
  }
  std::array<BYTE, 256> state{};
  if (FAILED(keyboard->GetDeviceState(static_cast<DWORD>(state.size()), state.data()))) return;
  for (UINT code = 1; code < state.size(); ++code) {
    if ((state[code] & 0x80) && !(lastState[code] & 0x80)) ReportScanCode("distate", code);
  }
  lastState = state;
}

void PollAsyncKeys() {
  for (int i = 0; i < 26; ++i) {
    const bool down = GetAsyncKeyState('A' + i) < 0;
    if (down && !lastAsync[i]) Report("async", static_cast<char>('A' + i));
    lastAsync[i] = down;
  }
}

LONGLONG NowMicros() {
  LARGE_INTEGER now, perSecond;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&perSecond);
  return now.QuadPart / perSecond.QuadPart * 1'000'000 +
         now.QuadPart % perSecond.QuadPart * 1'000'000 / perSecond.QuadPart;
}

// A game's main loop: the messages as they come, the polled devices once a frame.
int Run() {
  LONGLONG nextFrame = NowMicros();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const LONGLONG now = NowMicros();
    if (now >= nextFrame) {
      if (keyboard) PollDirectInput();
      PollAsyncKeys();
      // Frames keep their cadence; after a stall of a whole frame or more a new cadence starts,
      // rather than a burst of frames that would all see the same keys.
      nextFrame = now - nextFrame < kFrameMicros ? nextFrame + kFrameMicros : now + kFrameMicros;
    }
    const LONGLONG wait = nextFrame - NowMicros();
    MsgWaitForMultipleObjects(0, nullptr, FALSE,
                              wait > 0 ? static_cast<DWORD>((wait + 999) / 1000) : 0, QS_ALLINPUT);
  }
}

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  window = e2e::CreateHelperWindow(instance, Proc, L"VtGame", L"VT Game");
  if (!window) return 1;
  ShowWindow(window, SW_SHOW);
  const bool raw = SetUpRawInput();
  const bool direct = SetUpDirectInput(instance);
  if (!direct && keyboard) {
    keyboard->Release();
    keyboard = nullptr;
  }
  if (raw && direct) {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  const int status = Run();
  if (keyboard) {
    keyboard->Unacquire();
    keyboard->Release();
  }
  if (input) input->Release();
  return status;
}
