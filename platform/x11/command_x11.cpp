// The command the program launches beside itself (the game), as a child process: started as a
// shell would start it, followed through its process tree, and waited for.

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/backend.h"
#include "platform/utf8.h"
#include "platform/x11/x11.h"

extern char** environ;

namespace platform {

namespace {

// The most arguments and bytes a command may have: more than any launcher passes.
constexpr std::size_t kMaxArguments = 256;
constexpr std::size_t kMaxCommandBytes = 64 * 1024;
// How far up from a window's process the command is looked for: deeper than any real tree,
// and an end to the walk should the system's answers ever go round in a circle.
constexpr int kMaxAncestry = 64;

struct Command {
  // Read by the signal handlers: the command's process, 0 when none runs.
  volatile pid_t pid = 0;
  bool started = false;
  std::optional<int> exitStatus;
};
constinit Command command;
constexpr int kPassedSignals[3] = {SIGTERM, SIGHUP, SIGINT};

void PassToCommand(int signal) {
  if (command.pid > 0) kill(command.pid, signal);
}

// Outside the loop, which answers them itself, the ends asked of this program go to the
// command; once it has ended, there is no one to pass them to, and the program is ending too.
void CatchSignalsForCommand() {
  struct sigaction action {};
  action.sa_handler = &PassToCommand;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kPassedSignals) sigaction(signal, &action, nullptr);
}

int StatusOf(int waitStatus) {
  return WIFSIGNALED(waitStatus) ? 128 + WTERMSIG(waitStatus) : WEXITSTATUS(waitStatus);
}

void Ended(int waitStatus) {
  command.exitStatus = StatusOf(waitStatus);
  command.pid = 0;
}

// The parent of process `pid`, from the fourth field of its stat line, after the name in
// parentheses (which may itself hold spaces and parentheses); 0 when it cannot be read.
pid_t ParentOf(pid_t pid) {
  char path[32];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = std::fopen(path, "re");
  if (!file) return 0;
  std::array<char, 512> line{};
  const std::size_t size = std::fread(line.data(), 1, line.size() - 1, file);
  std::fclose(file);
  const std::string_view text(line.data(), size);
  const std::size_t nameEnd = text.rfind(')');
  if (nameEnd == std::string_view::npos) return 0;
  int parent = 0;
  char state = 0;
  if (std::sscanf(line.data() + nameEnd + 1, " %c %d", &state, &parent) != 2) return 0;
  return parent;
}

}  // namespace

CommandStart StartCommand(std::span<const std::string_view> arguments, std::span<char> reason,
                          std::size_t& reasonSize) {
  reasonSize = 0;
  // The arguments as the C strings the system takes, in one block.
  static constinit std::array<char, kMaxCommandBytes> text{};
  static constinit std::array<char*, kMaxArguments + 1> argv{};
  std::size_t used = 0;
  const auto refuse = [&](std::string_view why) {
    LineWriter line(reason);
    line << why;
    reasonSize = line.size();
    return CommandStart::CannotRun;
  };
  if (arguments.empty() || arguments.size() > kMaxArguments) return refuse("too many arguments");
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (used + arguments[i].size() + 1 > text.size()) return refuse("too many arguments");
    std::memcpy(text.data() + used, arguments[i].data(), arguments[i].size());
    argv[i] = text.data() + used;
    used += arguments[i].size();
    text[used++] = '\0';
  }
  argv[arguments.size()] = nullptr;

  // A launcher may start the game and end (Wine starts a program's process that way): adopted,
  // the game stays in this program's tree, where the focus is tied to it.
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  // The command gets the signals' usual meaning, whatever this program does with them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCHLD, SIGPIPE}) {
    sigaddset(&defaults, signal);
  }
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    const std::string_view why = std::strerror(error);
    refuse(why);
    return error == ENOENT || error == ENOTDIR ? CommandStart::NotFound : CommandStart::CannotRun;
  }
  command.pid = pid;
  command.started = true;
  command.exitStatus.reset();
  CatchSignalsForCommand();
  return CommandStart::Started;
}

void WaitForCommand() {
  while (command.pid > 0) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, 0);
    if (ended == command.pid) {
      Ended(status);
    } else if (ended < 0 && errno != EINTR) {
      break;
    }
  }
}

std::optional<int> CommandExitStatus() { return command.exitStatus; }

namespace x11 {

bool CommandRuns() { return command.pid > 0; }

void PassSignalToCommand(int signal) { PassToCommand(signal); }

bool ReapChildren() {
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(-1, &status, WNOHANG);
    if (ended <= 0) break;
    // Adopted orphans end here too: reaped, they leave no zombie behind.
    if (ended == command.pid) Ended(status);
  }
  return command.exitStatus.has_value();
}

std::optional<bool> DescendsFromCommand(unsigned long pid) {
  if (!command.started || pid == 0 || pid > 0x7FFFFFFF) return std::nullopt;
  pid_t at = static_cast<pid_t>(pid);
  for (int depth = 0; depth < kMaxAncestry; ++depth) {
    if (at == command.pid) return true;
    const pid_t parent = ParentOf(at);
    // A window's process this system does not show (gone, or of another process namespace)
    // cannot be placed; further up, the tree has ended short of the command.
    if (parent == 0) return depth == 0 && at != 1 ? std::nullopt : std::optional<bool>(false);
    at = parent;
  }
  return false;
}

}  // namespace x11

}  // namespace platform
