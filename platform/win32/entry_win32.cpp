// The process entry: the command line split as Windows programs split it, then the program.

#include <new>

#include "platform/entry.h"
#include "platform/win32/win32.h"

namespace {

using SplitCommandLine = LPWSTR*(WINAPI*)(LPCWSTR, int*);

// Whether the command line holds anything after the program's name, which ends, as Windows
// splits it, at the closing quote when it starts with one and at the first blank otherwise.
bool HasArguments(const wchar_t* line) {
  const wchar_t* p = line;
  if (*p == L'"') {
    for (++p; *p && *p != L'"';) ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != L' ' && *p != L'\t') ++p;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return *p != 0;
}

// The arguments as UTF-8, in one block from the process heap: the program's text is UTF-8
// whatever the system's code page, and no C++ library container comes into the executable.
class Utf8Arguments {
 public:
  Utf8Arguments() {
    const wchar_t* line = GetCommandLineW();
    // The system's own splitting, so quotes work as in every other program; shell32 is loaded
    // only when there is something to split, since most starts have no arguments and the
    // library costs a megabyte and some milliseconds.
    if (!HasArguments(line)) return;
    const HMODULE shell32 = LoadLibraryW(L"shell32.dll");
    const auto split =
        platform::win32::LibraryFunction<SplitCommandLine>(shell32, "CommandLineToArgvW");
    int count = 0;
    if (LPWSTR* wide = split ? split(line, &count) : nullptr) {
      Convert(wide + 1, count > 1 ? count - 1 : 0);  // without the program's name
      LocalFree(wide);
    }
    if (shell32) FreeLibrary(shell32);
  }
  Utf8Arguments(const Utf8Arguments&) = delete;
  Utf8Arguments& operator=(const Utf8Arguments&) = delete;
  ~Utf8Arguments() {
    if (block_) HeapFree(GetProcessHeap(), 0, block_);
  }
  std::span<const std::string_view> get() const { return {views_, count_}; }

 private:
  void Convert(LPWSTR* wide, int count) {
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
      bytes += static_cast<std::size_t>(
          WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr));
    }
    const std::size_t viewBytes = static_cast<std::size_t>(count) * sizeof(std::string_view);
    block_ = HeapAlloc(GetProcessHeap(), 0, viewBytes + bytes + 1);
    if (!block_) return;
    views_ = static_cast<std::string_view*>(block_);
    char* text = static_cast<char*>(block_) + viewBytes;
    for (int i = 0; i < count; ++i) {
      const int written = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text,
                                              static_cast<int>(bytes), nullptr, nullptr);
      const std::size_t length = written > 0 ? static_cast<std::size_t>(written) - 1 : 0;
      new (&views_[i]) std::string_view(text, length);
      text += length + 1;
      bytes -= length + 1;
    }
    count_ = static_cast<std::size_t>(count);
  }

  void* block_ = nullptr;
  std::string_view* views_ = nullptr;
  std::size_t count_ = 0;
};

}  // namespace

// The process starts here, without the C runtime's start-up code: the program reads its own
// command line and needs none of what that code prepares (a `main`'s arguments, the
// environment, static constructors and destructors, its error reporting), which was an eighth
// of the executable. So every static object is constant-initialised and has no destructor; the
// link fails on a static destructor's registration, and the product's format check on a
// static constructor.
extern "C" [[noreturn]] DWORD WINAPI ProcessEntry(void*) {
  int status;
  {
    const Utf8Arguments arguments;
    status = platform::ProgramMain(arguments.get());
  }
  ExitProcess(static_cast<UINT>(status));
}
