// The process entry: the command line split as Windows programs split it, then the program.

#include "platform/win32/win32.h"
// After windows.h, which it needs.
#include <shellapi.h>

#include <new>

#include "platform/entry.h"

namespace {

// The arguments as UTF-8, in one block from the process heap: the program's text is UTF-8
// whatever the system's code page, and no C++ library container comes into the executable.
class Utf8Arguments {
 public:
  Utf8Arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return;
    Convert(wide + 1, count > 1 ? count - 1 : 0);  // without the program's name
    LocalFree(wide);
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

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const Utf8Arguments arguments;
  return platform::ProgramMain(arguments.get());
}
