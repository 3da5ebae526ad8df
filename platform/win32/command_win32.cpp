// The command the program launches beside itself (the game), as a child process: started as the
// system starts a program from a command line, followed through its process tree, and waited
// for.

#include "platform/win32/win32.h"
// After windows.h, which it needs.
#include <tlhelp32.h>

#include "platform/backend.h"
#include "platform/utf8.h"

namespace platform {

namespace {

// The longest command line the system takes, with its NUL.
constexpr std::size_t kMaxCommandLine = 32768;
// The processes looked through for a window's ancestry: more than a desktop runs.
constexpr std::size_t kMaxProcesses = 4096;
// How far up from a window's process the command is looked for: deeper than any real tree, and
// an end to the walk should reused process ids ever make a circle.
constexpr int kMaxAncestry = 64;

struct Command {
  HANDLE process = nullptr;
  DWORD id = 0;
  HANDLE endWait = nullptr;  // the system's wait for its end, once the loop runs
};
constinit Command command;

// The command line as the system's own splitting (and the C runtime's) reads it back: an
// argument with a blank or a quote in quotes, its quotes and the backslashes before them escaped.
class CommandLine {
 public:
  bool Append(std::string_view argument) {
    const auto wide = win32::WideText::FromUtf8(argument);
    if (size_ != 0 && !Put(L' ')) return false;
    const wchar_t* text = wide.c_str();
    bool quoted = wide.size() == 0;
    for (int i = 0; i < wide.size(); ++i) {
      if (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\v' ||
          text[i] == L'"') {
        quoted = true;
      }
    }
    if (!quoted) {
      for (int i = 0; i < wide.size(); ++i) {
        if (!Put(text[i])) return false;
      }
      return true;
    }
    if (!Put(L'"')) return false;
    int backslashes = 0;
    for (int i = 0; i < wide.size(); ++i) {
      if (text[i] == L'\\') {
        ++backslashes;
        continue;
      }
      // Backslashes before a quote are doubled, and the quote escaped with one more.
      const int times = text[i] == L'"' ? 2 * backslashes + 1 : backslashes;
      if (!PutBackslashes(times) || !Put(text[i])) return false;
      backslashes = 0;
    }
    // Backslashes before the closing quote are doubled, or they would escape it.
    return PutBackslashes(2 * backslashes) && Put(L'"');
  }

  wchar_t* data() { return text_.data(); }

 private:
  bool Put(wchar_t c) {
    if (size_ + 1 >= text_.size()) return false;
    text_[size_++] = c;
    text_[size_] = 0;
    return true;
  }
  bool PutBackslashes(int count) {
    for (int i = 0; i < count; ++i) {
      if (!Put(L'\\')) return false;
    }
    return true;
  }

  std::array<wchar_t, kMaxCommandLine> text_{};
  std::size_t size_ = 0;
};
constinit CommandLine commandLine;

// The system's words for `error`, as one line.
std::size_t DescribeError(DWORD error, std::span<char> reason) {
  wchar_t wide[256];
  DWORD size = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              error, 0, wide, sizeof wide / sizeof wide[0], nullptr);
  while (size > 0 && (wide[size - 1] == L'\r' || wide[size - 1] == L'\n' ||
                      wide[size - 1] == L' ' || wide[size - 1] == L'.')) {
    --size;
  }
  char utf8[512];
  const int bytes = size == 0 ? 0
                              : WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), utf8,
                                                    sizeof utf8, nullptr, nullptr);
  LineWriter line(reason);
  if (bytes > 0) {
    line << std::string_view(utf8, static_cast<std::size_t>(bytes));
  } else {
    line << "error " << static_cast<int>(error);
  }
  return line.size();
}

void CALLBACK OnCommandEnded(void* window, BOOLEAN) {
  // Closed as its close button closes it, from the window's own thread.
  PostMessageW(static_cast<HWND>(window), WM_CLOSE, 0, 0);
}

// A process and its parent, as the system listed them.
struct ProcessEntry {
  DWORD id, parent;
};

}  // namespace

CommandStart StartCommand(std::span<const std::string_view> arguments, std::span<char> reason,
                          std::size_t& reasonSize) {
  reasonSize = 0;
  for (const std::string_view argument : arguments) {
    if (!commandLine.Append(argument)) {
      LineWriter line(reason);
      line << "the command line is too long";
      reasonSize = line.size();
      return CommandStart::CannotRun;
    }
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    const DWORD error = GetLastError();
    reasonSize = DescribeError(error, reason);
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                   error == ERROR_INVALID_NAME
               ? CommandStart::NotFound
               : CommandStart::CannotRun;
  }
  CloseHandle(started.hThread);
  command.process = started.hProcess;
  command.id = started.dwProcessId;
  return CommandStart::Started;
}

void WaitForCommand() {
  if (command.process) WaitForSingleObject(command.process, INFINITE);
}

std::optional<int> CommandExitStatus() {
  DWORD status = 0;
  if (!command.process || WaitForSingleObject(command.process, 0) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(command.process, &status)) {
    return std::nullopt;
  }
  return static_cast<int>(status);
}

void win32::WatchCommandEnd(HWND window) {
  if (!command.process || command.endWait) return;
  RegisterWaitForSingleObject(&command.endWait, command.process, &OnCommandEnded, window, INFINITE,
                              WT_EXECUTEONLYONCE);
}

void win32::StopWatchingCommandEnd() {
  // Waits for a call under way to finish: none may post to a window that is gone.
  if (command.endWait) UnregisterWaitEx(command.endWait, INVALID_HANDLE_VALUE);
  command.endWait = nullptr;
}

std::optional<bool> win32::DescendsFromCommand(DWORD processId) {
  if (!command.process) return std::nullopt;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return std::nullopt;
  static constinit std::array<ProcessEntry, kMaxProcesses> processes{};
  std::size_t count = 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && count < processes.size();
       more = Process32NextW(snapshot, &entry)) {
    processes[count++] = {entry.th32ProcessID, entry.th32ParentProcessID};
  }
  CloseHandle(snapshot);
  const auto parentOf = [&](DWORD id) -> std::optional<DWORD> {
    for (std::size_t i = 0; i < count; ++i) {
      if (processes[i].id == id) return processes[i].parent;
    }
    return std::nullopt;
  };
  if (!parentOf(processId)) return std::nullopt;
  DWORD at = processId;
  for (int depth = 0; depth < kMaxAncestry; ++depth) {
    if (at == command.id) return true;
    const std::optional<DWORD> parent = parentOf(at);
    if (!parent || *parent == 0) return false;
    at = *parent;
  }
  return false;
}

}  // namespace platform
