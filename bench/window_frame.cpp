// The window on a display (run under xvfb-run): from a pointer's input to the frame presented, for the
// home page and a 1,000-row list dragged by the pointer, at scales 2 and 1.5; the wake-ups of an idle window;
// and the cold start of the window program to the home page's first presented frame, beside the headless
// program's cold start to the same page.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BrowseScene.h"
#include "DemoScreens.h"
#include "invest/HomeViewController.h"
#include "platform/base/RunLoop.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/window/WindowHost.h"
#include "platform/render/Screenshot.h"
#include "server-standin/Server.h"
#include "tests/support/ChildProcess.h"

namespace {

bool displayReady(benchmark::State& state) {
  std::string error;
  if (host::WindowHost::connectDisplay(error)) return true;
  state.SkipWithError(("no display: " + error + " (run under xvfb-run)").c_str());
  return false;
}

// Input goes in, then the loop runs until the window has presented the frame it asked for.
void presentAfter(host::WindowHost& window, const std::function<void()>& input) {
  const int before = window.framesPresented();
  input();
  window.inputArrived();
  base::RunLoop::main().runUntil([&] { return window.framesPresented() > before; }, 5.0);
}

void dragFrames(benchmark::State& state, const std::shared_ptr<ui::ViewController>& root, double scale) {
  if (!displayReady(state)) return;
  bench::BrowseScene scene(root);
  std::string error;
  host::WindowHost::Options options;
  options.scale = scale;
  options.webkit = false;
  auto window = host::WindowHost::open(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  base::RunLoop::main().runUntil([&] { return window->framesPresented() > 0; }, 10.0);
  auto& input = window->input();
  double y = 400;
  input.press({160, y});
  for (auto _ : state) {
    // Up and down by a few rows, so a long run stays inside the list.
    y = y > 200 ? y - 12 : 400;
    presentAfter(*window, [&] { input.move({160, y}); });
  }
  input.release({160, y});
  const render::PixelSize size = render::screenPixelSize(window->scale());
  state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height) +
                 " px, input to presented frame");
}

void BM_WindowFrameHomeDragged(benchmark::State& state, double scale) {
  dragFrames(state, HomeViewController::create(), scale);
}
BENCHMARK_CAPTURE(BM_WindowFrameHomeDragged, scale_2, 2.0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowFrameHomeDragged, scale_1_5, 1.5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowFrameThousandRowsDragged(benchmark::State& state, double scale) {
  auto log = std::make_shared<demo::Lifecycle>();
  dragFrames(state, demo::makeListNavigation(log, 1000), scale);
}
BENCHMARK_CAPTURE(BM_WindowFrameThousandRowsDragged, scale_2, 2.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_WindowFrameThousandRowsDragged, scale_1_5, 1.5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// An idle window over the list, which has no timers of its own: how often the loop wakes in a second.
void BM_WindowIdleWakeups(benchmark::State& state) {
  if (!displayReady(state)) return;
  auto log = std::make_shared<demo::Lifecycle>();
  bench::BrowseScene scene(demo::makeListNavigation(log, 1000));
  std::string error;
  host::WindowHost::Options options;
  options.webkit = false;
  auto window = host::WindowHost::open(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return;
  }
  base::RunLoop::main().runUntil([&] { return window->framesPresented() > 0; }, 10.0);
  base::RunLoop::main().runUntil([] { return false; }, 0.5);
  int wakeups = 0;
  const int framesBefore = window->framesPresented();
  for (auto _ : state) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) {
      const auto start = std::chrono::steady_clock::now();
      base::RunLoop::main().runOnce(0.25);
      // A turn that ends before its bound was woken by something: a timer, a source, the toolkit.
      if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(240)) ++wakeups;
    }
  }
  state.counters["wakeups_per_s"] = benchmark::Counter(wakeups, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = window->framesPresented() - framesBefore;
}
BENCHMARK(BM_WindowIdleWakeups)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The picture named `name` closed after writing in `folder` (watched by `watch`), within `seconds`.
bool waitForPicture(int watch, const std::string& name, double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  alignas(inotify_event) char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name == event->name) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return false;
}

// The program from exec to the home page's first picture written: `--window` (the window program, its
// first frame of the home page) beside the headless program playing `expect`. The program's exit after
// it is not timed. QINGLAN_BENCH_PROGRAM names another build's `qinglan`, to time two side by side.
void coldStart(benchmark::State& state, bool window) {
  if (window && !displayReady(state)) return;
  standin::Server server;
  if (!server.start()) {
    state.SkipWithError("the server stand-in cannot listen");
    return;
  }
  const auto folder = std::filesystem::temp_directory_path() /
                      ("qinglan-window-start-" + std::to_string(getpid()) + (window ? "-w" : "-h"));
  std::filesystem::create_directories(folder);
  auto settings = Json::parse(std::ifstream(QINGLAN_SOURCE_DIR "/resources/settings/standin.json"));
  settings["api_base_address"] = server.baseAddress();
  std::ofstream(folder / "settings.json") << settings.dump();
  std::ofstream(folder / "first.txt") << "wait 0\n";
  std::ofstream(folder / "home.txt") << "expect 青岚季盈 QL-1021\nshot home\n";
  const char* other = std::getenv("QINGLAN_BENCH_PROGRAM");
  const std::vector<std::string> base = {other && *other ? other : QINGLAN_PROGRAM, "--settings",
                                         (folder / "settings.json").string(), "--data-dir",
                                         (folder / "data").string()};
  {
    auto args = base;
    args.insert(args.end(), {"--script", (folder / "first.txt").string()});
    support::ChildProcess first(args);
    first.output(60);
    first.waitForExit(30);
  }
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE) < 0) {
    state.SkipWithError("the shots' folder cannot be watched");
    return;
  }
  for (auto _ : state) {
    auto args = base;
    args.insert(args.end(), {"--script", (folder / "home.txt").string(), "--shots", folder.string()});
    if (window) args.insert(args.end(), {"--window", "--web-engine", "headless"});
    support::ChildProcess program(args);
    const bool shown = waitForPicture(watch, "home.png", 60);
    state.PauseTiming();
    program.output(60);
    if (!shown || program.waitForExit(30) != 0) {
      state.SkipWithError("the home page did not come");
      break;
    }
    std::filesystem::remove(folder / "home.png");
    state.ResumeTiming();
  }
  ::close(watch);
  server.stop();
  std::filesystem::remove_all(folder);
}

void BM_ColdStartHeadless(benchmark::State& state) {
  coldStart(state, false);
}
BENCHMARK(BM_ColdStartHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_ColdStartWindow(benchmark::State& state) {
  coldStart(state, true);
}
BENCHMARK(BM_ColdStartWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
