// The settings file, where desktops keep a program's configuration: under $XDG_CONFIG_HOME, or
// ~/.config where that is not set.

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"

namespace platform {

namespace {

constexpr std::string_view kRelativePath = "vantrope-trainer/vantrope-trainer.ini";

class OwnedFd {
 public:
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The base folder: the XDG variable when it holds an absolute path (the standard says to
// ignore a relative one), else the home folder's .config.
bool ConfigHome(std::string_view& base, std::string_view& suffix) {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
    suffix = "";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') {
    const passwd* user = getpwuid(getuid());
    home = user ? user->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return false;
  base = home;
  suffix = "/.config";
  return true;
}

// "<base><suffix>/<relative>" into `out`, NUL-terminated; empty when it does not fit.
std::string_view JoinPath(std::span<char> out, std::string_view base, std::string_view suffix) {
  std::size_t size = 0;
  for (const std::string_view part : {base, suffix, std::string_view("/"), kRelativePath}) {
    if (size + part.size() + 1 > out.size()) return {};
    std::memcpy(out.data() + size, part.data(), part.size());
    size += part.size();
  }
  out[size] = '\0';
  return {out.data(), size};
}

// The settings file's path, NUL-terminated in `out`; empty when there is no home to put it in,
// or it does not fit.
std::string_view SettingsPath(std::span<char> out) {
  std::string_view base, suffix;
  if (!ConfigHome(base, suffix)) return {};
  return JoinPath(out, base, suffix);
}

// Makes each folder on the way to the file at `path` that is missing, private to the user as the
// standard asks of the configuration folder; false, errno set, when one cannot be made.
bool MakeFolders(std::span<char> path) {
  for (std::size_t i = 1; i < path.size() && path[i] != '\0'; ++i) {
    if (path[i] != '/') continue;
    path[i] = '\0';
    const bool made = mkdir(path.data(), 0700) == 0 || errno == EEXIST;
    path[i] = '/';
    if (!made) return false;
  }
  return true;
}

// Writes all of `text` to `fd`; false, errno set, when the system takes less.
bool WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = write(fd, text.data(), text.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return false;
    text.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

SettingsFile ReadSettingsFile(std::span<char> text, std::span<char> path) {
  SettingsFile file;
  file.path = SettingsPath(path);
  if (file.path.empty()) return file;

  const OwnedFd fd(open(file.path.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return file;
    file.status = SettingsStatus::Unreadable;
    file.reason = std::strerror(errno);
    return file;
  }
  file.status = SettingsStatus::Unreadable;
  struct stat info {};
  if (fstat(fd.get(), &info) != 0) {
    file.reason = std::strerror(errno);
    return file;
  }
  if (!S_ISREG(info.st_mode)) {
    file.reason = S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file";
    return file;
  }
  if (static_cast<unsigned long long>(info.st_size) > text.size()) {
    file.reason = "too large for a settings file";
    return file;
  }
  std::size_t size = 0;
  while (size < text.size()) {
    const ssize_t got = read(fd.get(), text.data() + size, text.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      file.reason = std::strerror(errno);
      return file;
    }
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  file.status = SettingsStatus::Read;
  file.text = std::string_view(text.data(), size);
  return file;
}

SettingsFileMade CreateSettingsFileIfMissing(std::string_view text, std::span<char> path) {
  SettingsFileMade made;
  made.path = SettingsPath(path);
  if (made.path.empty()) {
    made.reason = "no folder for it: neither XDG_CONFIG_HOME nor HOME names one";
    return made;
  }
  if (!MakeFolders(path)) {
    made.reason = std::strerror(errno);
    return made;
  }
  // Made here only if nothing is: a file of the user's, or anything else, stays as it is.
  const int fd = open(made.path.data(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      made.status = SettingsCreation::AlreadyThere;
    } else {
      made.reason = std::strerror(errno);
    }
    return made;
  }
  // A file that is not whole would be read as the user's: none is better.
  const bool written = WriteWhole(fd, text);
  const int writeError = errno;
  if (close(fd) != 0 || !written) {
    made.reason = std::strerror(written ? errno : writeError);
    unlink(made.path.data());
    return made;
  }
  made.status = SettingsCreation::Created;
  return made;
}

}  // namespace platform
