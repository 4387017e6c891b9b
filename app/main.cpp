// torbakk: play (window), sim (headless, scripted), tools.
#include <cstdio>
#include <string>

#include "app/command_registry.h"

int main(int argc, char** argv) {
  auto usage = [] {
    std::printf("usage: torbakk COMMAND [OPTIONS]\n\ncommands:\n");
    for (auto& c : app::Commands()) std::printf("  %-8s %s\n", c.name.c_str(), c.help.c_str());
    std::printf("\n`torbakk COMMAND --help` describes a command's options.\n");
  };
  // A missing command is a usage error and exits with 2; asking for help prints the same text but
  // exits with 0.
  if (argc < 2) {
    usage();
    return 2;
  }
  std::string name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    usage();
    return 0;
  }
  for (auto& c : app::Commands()) {
    // Dropping the program name makes the command argv[0]: `torbakk play --hold` arrives as argc 2
    // with play, --hold.
    if (c.name == name) return c.run(argc - 1, argv + 1);
  }
  std::fprintf(stderr, "torbakk: unknown command '%s'\n", name.c_str());
  usage();
  return 2;
}
