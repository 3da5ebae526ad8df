// The notification icon: the window's small icon beside the clock, its caption for a tip; a left
// click shows or hides the window, a right click opens a menu. shell32 is loaded for it at run
// time, after the window shows, so that neither the executable's imports nor its start wait on
// that library.

#include "platform/win32/win32.h"
// After <windows.h>, which it needs and win32.h brings.
#include <shellapi.h>

namespace platform {

using namespace win32;

namespace {

using NotifyIconFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);

constinit LazyFunctions<NotifyIconFunction, ShellExecuteFunction> shell{
    L"shell32.dll", "Shell_NotifyIconW", "ShellExecuteW"};

constexpr wchar_t kTaskbarCreatedName[] = L"TaskbarCreated";
constexpr UINT kIconId = 1;

// ChangeWindowMessageFilterEx, from user32.dll, which Windows Vista lacks.
using MessageFilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
constexpr DWORD kAllowMessage = 1;  // MSGFLT_ALLOW

NOTIFYICONDATAW IconData(HWND hwnd, UINT flags) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = hwnd;
  data.uID = kIconId;
  data.uFlags = flags;
  return data;
}

// The shell announces a new notification area to every top-level window; an elevated trainer's
// window lets that one message through from the shell, which is not.
void ListenForNewArea(HWND hwnd) {
  Runtime& rt = TheRuntime();
  if (rt.taskbarCreatedMessage) return;
  rt.taskbarCreatedMessage = RegisterWindowMessageW(kTaskbarCreatedName);
  const auto allow = LibraryFunction<MessageFilterFunction>(GetModuleHandleW(L"user32.dll"),
                                                            "ChangeWindowMessageFilterEx");
  if (allow && rt.taskbarCreatedMessage) {
    allow(hwnd, rt.taskbarCreatedMessage, kAllowMessage, nullptr);
  }
}

void AddIcon(HWND hwnd) {
  Runtime& rt = TheRuntime();
  if (!shell.Load()) return;
  ListenForNewArea(hwnd);
  NOTIFYICONDATAW data = IconData(hwnd, NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kIconMessage;
  data.hIcon = rt.smallIcon ? rt.smallIcon.get()
                            : LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  GetWindowTextW(hwnd, data.szTip, static_cast<int>(sizeof data.szTip / sizeof data.szTip[0]));
  // An area that still has it (told of a new area that is not) keeps it, brought up to date.
  rt.iconShown = shell.first(NIM_ADD, &data) || shell.first(NIM_MODIFY, &data);
}

void RaiseCommand(IconCommand command) {
  const Runtime& rt = TheRuntime();
  RaiseEvent(rt.form, rt.eventsEnabled, 0, Event::IconCommand,
             EventArgs{{static_cast<std::int32_t>(command), 0, 0}});
}

// Each entry's identifier is its command's number plus one: 0 is "nothing picked".
void AppendEntry(HMENU menu, IconCommand command, std::string_view text) {
  const auto wide = WideText::FromUtf8(text);
  AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(command) + 1, wide.c_str());
}

void ShowIconMenu(HWND hwnd) {
  const IconMenuTexts& texts = TheRuntime().iconMenu;
  const OwnedMenu menu(CreatePopupMenu());
  if (!menu) return;
  if (IsWindowVisible(hwnd)) {
    AppendEntry(menu.get(), IconCommand::Hide, texts.hide);
  } else {
    AppendEntry(menu.get(), IconCommand::Show, texts.show);
  }
  AppendEntry(menu.get(), IconCommand::OpenSettings, texts.openSettings);
  AppendEntry(menu.get(), IconCommand::Quit, texts.quit);
  POINT at{};
  GetCursorPos(&at);
  // Only a menu whose window is in front closes when the user clicks elsewhere; the message after
  // it lets the menu end properly on the next click (a known habit of the shell's menus).
  SetForegroundWindow(hwnd);
  const UINT picked = static_cast<UINT>(TrackPopupMenu(
      menu.get(), TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, hwnd, nullptr));
  PostMessageW(hwnd, WM_NULL, 0, 0);
  if (picked != 0) RaiseCommand(static_cast<IconCommand>(picked - 1));
}

}  // namespace

bool win32::HandleIconMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Runtime& rt = TheRuntime();
  if (message == kAddIconMessage ||
      (message == rt.taskbarCreatedMessage && rt.taskbarCreatedMessage)) {
    // A new area starts empty: the icon goes in again.
    rt.iconShown = false;
    if (rt.iconWanted) AddIcon(hwnd);
    return true;
  }
  if (message != kIconMessage) return false;
  if (wParam != kIconId) return true;
  switch (static_cast<UINT>(lParam)) {
    case WM_LBUTTONUP:
      RaiseCommand(IconCommand::ShowOrHide);
      break;
    case WM_RBUTTONUP:
      ShowIconMenu(hwnd);
      break;
  }
  return true;
}

void win32::RefreshIconTip() {
  const Runtime& rt = TheRuntime();
  if (!rt.iconShown || !MainWindow()) return;
  NOTIFYICONDATAW data = IconData(MainWindow(), NIF_TIP);
  GetWindowTextW(MainWindow(), data.szTip,
                 static_cast<int>(sizeof data.szTip / sizeof data.szTip[0]));
  shell.first(NIM_MODIFY, &data);
}

void win32::RemoveNotificationIcon() {
  Runtime& rt = TheRuntime();
  rt.iconWanted = false;
  if (!rt.iconShown) return;
  rt.iconShown = false;
  NOTIFYICONDATAW data = IconData(MainWindow(), 0);
  shell.first(NIM_DELETE, &data);
}

bool ShowNotificationIcon(const Form& form, UnitId window, const IconMenuTexts& texts) {
  const HWND hwnd = ToHwnd(UnitHandle(form, window));
  if (!hwnd || window != 0) return false;
  Runtime& rt = TheRuntime();
  rt.iconWanted = true;
  rt.iconMenu = texts;
  // Put up from the loop, once the window shows: shell32 is a megabyte to load.
  return PostMessageW(hwnd, kAddIconMessage, 0, 0) != FALSE;
}

void CloseWindow(const Form& form, UnitId window) {
  // Posted: the menu or handler that asks returns first, and the close comes as the button's does.
  if (const HWND hwnd = ToHwnd(UnitHandle(form, window))) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

bool OpenInEditor(std::string_view path) {
  if (!shell.Load()) return false;
  const auto file = WideText::FromUtf8(path);
  // ShellExecute reports success with a value above 32. "open" is what a double-click on the file
  // does; a system that opens .ini files with nothing may still have an "edit" verb, and
  // Notepad is on every Windows.
  const auto opened = [&](const wchar_t* verb, const wchar_t* program, const wchar_t* argument) {
    const HINSTANCE result = shell.second(MainWindow(), verb, program, argument, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
  };
  if (opened(L"open", file.c_str(), nullptr) || opened(L"edit", file.c_str(), nullptr)) {
    return true;
  }
  // Quoted for Notepad's command line: the path may hold spaces.
  std::array<char, 1024> quoted;
  if (path.size() + 3 > quoted.size()) return false;
  std::size_t size = 0;
  quoted[size++] = '"';
  for (const char c : path) quoted[size++] = c;
  quoted[size++] = '"';
  const auto argument = WideText::FromUtf8(std::string_view(quoted.data(), size));
  return opened(L"open", L"notepad.exe", argument.c_str());
}

}  // namespace platform
