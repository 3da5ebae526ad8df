// The process entry: the command line's arguments, then the program.

#include <vector>

#include "platform/entry.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return platform::ProgramMain(arguments);
}
