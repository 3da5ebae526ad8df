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

std::string_view WriteReasonFor(DWORD error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "access denied: the program's folder is not the user's to write in";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "the disk is full";
    case ERROR_WRITE_PROTECT:
      return "the disk is write-protected";
    default:
      return "Windows could not write it";
  }
}

constexpr DWORD kWidePathCapacity = MAX_PATH * 2;

// The settings file's path as UTF-8 in `path`, for messages; empty when it does not fit.
std::string_view Utf8Path(const wchar_t* widePath, std::span<char> path) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, widePath, -1, path.data(),
                                        static_cast<int>(path.size()), nullptr, nullptr);
  return bytes > 0 ? std::string_view(path.data(), static_cast<std::size_t>(bytes) - 1)
                   : std::string_view{};
}

bool WriteAll(HANDLE file, const char* bytes, std::size_t size) {
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(size), &written, nullptr) && written == size;
}

// Writes `text` with CR LF for each LF, as Notepad before Windows 10 reads lines; false, the
// error set, when the system takes less.
bool WriteWithCrLf(HANDLE file, std::string_view text) {
  const char* line = text.data();
  const char* const end = text.data() + text.size();
  while (line < end) {
    const char* next = line;
    while (next < end && *next != '\n') ++next;
    if (!WriteAll(file, line, static_cast<std::size_t>(next - line))) return false;
    if (next < end && !WriteAll(file, "\r\n", 2)) return false;
    line = next + 1;
  }
  return true;
}

}  // namespace

SettingsFile ReadSettingsFile(std::span<char> text, std::span<char> path) {
  SettingsFile file;
  wchar_t widePath[kWidePathCapacity];
  if (!SettingsPath(widePath, kWidePathCapacity)) return file;
  file.path = Utf8Path(widePath, path);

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

SettingsFileMade CreateSettingsFileIfMissing(std::string_view text, std::span<char> path) {
  SettingsFileMade made;
  wchar_t widePath[kWidePathCapacity];
  if (!SettingsPath(widePath, kWidePathCapacity)) {
    made.reason = "the program's path is too long";
    return made;
  }
  made.path = Utf8Path(widePath, path);
  bool written = false;
  DWORD error = ERROR_SUCCESS;
  {
    // Made here only if nothing is: a file of the user's stays as it is.
    const OwnedFile handle(CreateFileW(widePath, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
      error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
        made.status = SettingsCreation::AlreadyThere;
      } else {
        made.reason = WriteReasonFor(error);
      }
      return made;
    }
    written = WriteWithCrLf(handle.get(), text);
    if (!written) error = GetLastError();
  }
  if (!written) {
    // A file that is not whole would be read as the user's: none is better.
    DeleteFileW(widePath);
    made.reason = WriteReasonFor(error);
    return made;
  }
  made.status = SettingsCreation::Created;
  return made;
}

}  // namespace platform
