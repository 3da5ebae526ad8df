// The settings file: beside the executable and named after it, so a renamed copy of the
// trainer keeps settings of its own.

#include "platform/backend.h"
#include "platform/win32/win32.h"

namespace platform {

namespace {

class OwnedFile {
 public:
  explicit OwnedFile(HANDLE handle) : handle_(handle) {}
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() {
    if (valid()) CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The executable's path with ".ini" in place of its extension; empty when it does not fit.
bool SettingsPath(wchar_t* path, DWORD capacity) {
  const DWORD size = GetModuleFileNameW(nullptr, path, capacity);
  if (size == 0 || size >= capacity) return false;
  DWORD end = size;
  for (DWORD i = size; i > 0; --i) {
    if (path[i - 1] == L'\\' || path[i - 1] == L'/') break;
    if (path[i - 1] == L'.') {
      end = i - 1;
      break;
    }
  }
  constexpr wchar_t kExtension[] = L".ini";
  if (end + 5 > capacity) return false;
  for (int i = 0; i < 5; ++i) path[end + i] = kExtension[i];
  return true;
}

std::string_view ReasonFor(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "access denied, or it is a folder";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "another program has it open";
    default:
      return "Windows could not read it";
  }
}

}  // namespace

SettingsFile ReadSettingsFile(std::span<char> text, std::span<char> path) {
  SettingsFile file;
  wchar_t widePath[MAX_PATH * 2];
  if (!SettingsPath(widePath, sizeof widePath / sizeof widePath[0])) return file;
  const int pathBytes = WideCharToMultiByte(CP_UTF8, 0, widePath, -1, path.data(),
                                            static_cast<int>(path.size()), nullptr, nullptr);
  if (pathBytes > 0)
    file.path = std::string_view(path.data(), static_cast<std::size_t>(pathBytes) - 1);

  const OwnedFile handle(CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle.valid()) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return file;
    file.status = SettingsStatus::Unreadable;
    file.reason = ReasonFor(error);
    return file;
  }
  file.status = SettingsStatus::Unreadable;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(handle.get(), &size)) {
    file.reason = ReasonFor(GetLastError());
    return file;
  }
  if (size.QuadPart > static_cast<LONGLONG>(text.size())) {
    file.reason = "too large for a settings file";
    return file;
  }
  DWORD read = 0;
  if (!ReadFile(handle.get(), text.data(), static_cast<DWORD>(size.QuadPart), &read, nullptr)) {
    file.reason = ReasonFor(GetLastError());
    return file;
  }
  file.status = SettingsStatus::Read;
  file.text = std::string_view(text.data(), read);
  return file;
}

}  // namespace platform
