// A run that claims an application id on the session bus as the window program does, and says on its
// output what happened and what it was told later, so a test can see both sides of a hand-over.
//   session_application_probe claim ID [LINK]  claims ID (with LINK); the first run stays until killed
//   session_application_probe hold-name ID     owns ID as a bus name and answers nothing on it
#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/window/SessionApplication.h"

namespace {

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int claim(const std::string& id, const std::string& link) {
  auto claimed = host::SessionApplication::claim(id, link);
  if (claimed.handedOver) {
    say("handed over");
    return 0;
  }
  say(claimed.problem.empty() ? "first" : "first, problem: " + claimed.problem);
  claimed.application->setOnActivate([] { say("activated"); });
  claimed.application->setOnOpen([](const std::vector<std::string>& links) {
    say("opened " + std::to_string(links.size()));
    for (const auto& link : links) say("link " + link);
  });
  g_main_loop_run(g_main_loop_new(nullptr, false));
  return 0;
}

int holdName(const std::string& id) {
  g_bus_own_name(
      G_BUS_TYPE_SESSION, id.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
      [](GDBusConnection*, const gchar*, gpointer) { say("held"); },
      [](GDBusConnection*, const gchar*, gpointer) { say("lost"); }, nullptr, nullptr);
  g_main_loop_run(g_main_loop_new(nullptr, false));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 2 && args.size() <= 3 && args[0] == "claim")
    return claim(args[1], args.size() == 3 ? args[2] : "");
  if (args.size() == 2 && args[0] == "hold-name") return holdName(args[1]);
  std::fprintf(stderr, "usage: session_application_probe claim ID [LINK] | hold-name ID\n");
  return 2;
}
