// Cold start of the whole `qinglan` process: from exec to the first frame of the tab frame showing the
// home page's answer from the loopback server, then a normal exit.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include "platform/base/BuildSettings.h"
#include "server-standin/Server.h"
#include "tests/support/ChildProcess.h"

namespace {

// A text that only shows once the home page has its answer.
constexpr const char* kHomeAnswered = "青岚季盈 QL-1021";

void BM_ColdStartToHomeFrame(benchmark::State& state) {
  standin::Server server;
  if (!server.start()) {
    state.SkipWithError("the server stand-in cannot listen");
    return;
  }
  const auto folder =
      std::filesystem::temp_directory_path() / ("qinglan-cold-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  auto settings = Json::parse(std::ifstream(QINGLAN_SOURCE_DIR "/resources/settings/standin.json"));
  settings["api_base_address"] = server.baseAddress();
  std::ofstream(folder / "settings.json") << settings.dump();
  std::ofstream(folder / "first.txt") << "wait 0\n";
  std::ofstream(folder / "home.txt") << "expect " << kHomeAnswered << "\n";
  auto args = [&](const char* script) {
    return std::vector<std::string>{QINGLAN_PROGRAM,
                                    "--settings",
                                    (folder / "settings.json").string(),
                                    "--data-dir",
                                    (folder / "data").string(),
                                    "--script",
                                    (folder / script).string()};
  };
  // The first launch shows the guide; every measured launch is a later one.
  {
    support::ChildProcess first(args("first.txt"));
    first.output(60);
    if (first.waitForExit(30) != 0) state.SkipWithError("the first launch failed");
  }
  for (auto _ : state) {
    support::ChildProcess program(args("home.txt"));
    program.output(60);
    if (program.waitForExit(30) != 0) {
      state.SkipWithError("the home page did not come");
      break;
    }
  }
  server.stop();
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ColdStartToHomeFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
