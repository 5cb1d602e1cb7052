#include "app/ProgramChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppOptions.h"

namespace {

// The launcher reads the arguments without the options' code: where the two read them differently, a run
// lands in a program that refuses it ("needs the window program") or loads a toolkit it does not use.
TEST(ProgramChoice, StartsTheWindowProgramExactlyWhenTheOptionsNeedADisplay) {
  struct Case {
    std::vector<std::string> args;
    ProgramKind want;
  };
  const Case cases[] = {
      {{}, ProgramKind::headless},
      {{"--window"}, ProgramKind::window},
      {{"--window", "--web-engine", "headless"}, ProgramKind::window},
      {{"--web-engine", "webkit"}, ProgramKind::window},
      {{"--web-engine=webkit"}, ProgramKind::window},
      {{"--web-engine=headless"}, ProgramKind::headless},
      {{"--web-engine", "webkit", "--web-engine", "headless"}, ProgramKind::headless},
      {{"--window", "--scale", "1.5", "--control"}, ProgramKind::window},
      // A value that reads as an option is the value.
      {{"--script", "--window"}, ProgramKind::headless},
      {{"--data-dir", "--web-engine", "--shots", "webkit"}, ProgramKind::headless},
      {{"--settings=--window"}, ProgramKind::headless},
      // Help, and arguments the options refuse, go where the refusal is said.
      {{"--window", "--help"}, ProgramKind::headless},
      {{"-h", "--window"}, ProgramKind::headless},
      {{"--window=yes"}, ProgramKind::headless},
      {{"--window", "--bogus"}, ProgramKind::headless},
      {{"--window", "--script"}, ProgramKind::headless},
      {{"--control"}, ProgramKind::headless},
      // A link goes with the run it is given to; a word that is no address is refused.
      {{"--window", "zuvodozude://quendaldaiios$$ABC"}, ProgramKind::window},
      {{"zuvodozude://quendaldaiios$$--window"}, ProgramKind::headless},
      {{"https://example.com/", "--window"}, ProgramKind::window},
      {{"--window", "tour.txt"}, ProgramKind::headless},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& arg : c.args) shown += arg + " ";
    std::vector<const char*> argv;
    for (const auto& arg : c.args) argv.push_back(arg.c_str());
    EXPECT_EQ(programFor(static_cast<int>(argv.size()), argv.data()), c.want) << shown;
    const auto parsed = AppOptions::parse(c.args, "/default");
    const bool window = parsed.ok() && !parsed.options->help && parsed.options->needsDisplay();
    EXPECT_EQ(window, c.want == ProgramKind::window) << "the options read " << shown << "otherwise";
  }
}

}  // namespace
