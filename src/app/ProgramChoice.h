#pragma once

#include <string_view>

// Which of the two programs a run of `qinglan` needs: the window program with its toolkit, or the
// headless one, which never loads it. Read from the arguments the way AppOptions reads them (the tests
// hold the two to agree), but with nothing else linked, so the launcher that asks costs no library of
// either program. Help and arguments it cannot read go to the headless program; a value the options
// refuse (a scale of 9) may reach either, and both refuse it with the same line.
enum class ProgramKind { headless, window };

inline ProgramKind programFor(int argc, const char* const* argv) {
  bool window = false, webkit = false;
  for (int i = 0; i < argc; ++i) {
    std::string_view name = argv[i];
    // A link (an address: a word with a colon) leaves the choice to the options; another word is refused.
    if (!name.starts_with("-") && name.find(':') != name.npos) continue;
    std::string_view value;
    bool hasValue = false;
    if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != name.npos) {
      // Cut by hand: substr() may throw, which would link the C++ runtime into the launcher.
      value = std::string_view(name.data() + equals + 1, name.size() - equals - 1);
      name = std::string_view(name.data(), equals);
      hasValue = true;
    }
    if (name == "--help" || name == "-h") return ProgramKind::headless;
    if (name == "--window" || name == "--control") {
      if (hasValue) return ProgramKind::headless;
      window = window || name == "--window";
      continue;
    }
    const bool known = name == "--scale" || name == "--web-engine" || name == "--settings" ||
                       name == "--data-dir" || name == "--screen" || name == "--script" ||
                       name == "--shots" || name == "--photos";
    if (!known) return ProgramKind::headless;
    if (!hasValue) {
      if (i + 1 >= argc) return ProgramKind::headless;
      value = argv[++i];
    }
    if (name == "--web-engine") webkit = value == "webkit";
  }
  return window || webkit ? ProgramKind::window : ProgramKind::headless;
}
