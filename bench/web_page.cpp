// A partner's page on the real web engine, warm, against the stand-in on loopback: from the load the
// screen asks for to the first window frame drawn after the page finished, and the memory the engine's
// own processes hold once it has shown the page.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/host/window/WindowHost.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/web/URLRequest.h"
#include "platform/ui/web/WebView.h"
#include "server-standin/Server.h"

namespace {

class Ends : public ui::WebViewDelegate {
 public:
  void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(ui::WebView&, const net::HttpError&) override { ++failed; }
  int finished = 0;
  int failed = 0;
};

// Kilobytes of memory the process holds alone and its share of what it shares (Pss), 0 if unknown.
long proportionalKilobytes(const std::filesystem::path& process) {
  std::ifstream rollup(process / "smaps_rollup");
  std::string key;
  long value = 0;
  std::string unit;
  while (rollup >> key) {
    if (key == "Pss:" && rollup >> value >> unit) return value;
  }
  return 0;
}

// The engine's processes (its web and network processes, some inside the sandbox's launcher): their
// summed Pss in kilobytes.
long engineProcessesKilobytes() {
  std::map<std::string, std::string> parents;
  std::map<std::string, std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state, parent;
    if (stat >> pid >> name >> state >> parent) {
      parents[pid] = parent;
      names[pid] = name;
    }
  }
  const std::string self = std::to_string(getpid());
  long total = 0;
  for (const auto& [pid, name] : names) {
    if (name.find("WebKit") == std::string::npos) continue;
    std::string up = parents[pid];
    for (int depth = 0; depth < 8 && up != self && parents.count(up); ++depth) up = parents[up];
    if (up == self) total += proportionalKilobytes(std::filesystem::path("/proc") / pid);
  }
  return total;
}

// A figure of the headless engine would pass for the real one's: where the real engine cannot run, the
// program ends with the reason and a failure, never with a figure.
[[noreturn]] void cannotMeasure(const std::string& why) {
  std::fprintf(stderr, "web_page: cannot run the real web engine: %s; nothing was measured\n", why.c_str());
  std::exit(1);
}

void BM_PartnerPageToPaintedFrame(benchmark::State& state) {
  std::string error;
  if (!host::WindowHost::connectDisplay(error))
    cannotMeasure("no display: " + error + " (run under xvfb-run)");
  standin::Server server;
  if (!server.start()) cannotMeasure("the stand-in did not start");
  auto settings = base::BuildSettings::standinDefaults();
  settings.apiBaseAddress = server.baseAddress();
  base::BuildSettings::install(settings);
  const auto folder =
      std::filesystem::temp_directory_path() / ("qinglan-web-bench-" + std::to_string(getpid()));

  host::WindowHost::Options options;
  options.scale = 2;
  options.webKitModule = QINGLAN_WEBKIT_MODULE;
  options.webDataDir = (folder / "WebKit").string();
  options.webCacheDir = (folder / "Caches" / "WebKit").string();
  auto window = ui::Window::create(ui::Screen::main().bounds());
  window->makeKeyAndVisible();
  auto host = host::WindowHost::open(options, error);
  if (!host) cannotMeasure(error);
  auto web = ui::WebView::create(ui::Rect(0, 64, 320, 504));
  window->addSubview(web);
  auto ends = std::make_shared<Ends>();
  web->setDelegate(ends);
  const std::string page = server.baseAddress() + "/app/bankLimit";
  auto load = [&] {
    const int before = ends->finished + ends->failed;
    web->loadRequest(ui::URLRequest(*ui::URL::URLWithString(page),
                                    ui::URLRequest::CachePolicy::reloadIgnoringLocalCacheData));
    base::RunLoop::main().runUntil([&] { return ends->finished + ends->failed > before; }, 20.0);
    const int frames = host->framesPresented();
    host->inputArrived();
    base::RunLoop::main().runUntil([&] { return host->framesPresented() > frames; }, 5.0);
  };
  load();  // the engine's processes start and the page is seen once
  // A view whose engine could not start (its module, its folders, its runtime folder) went over to the
  // headless engine, which the engine's warning above explains.
  if (!web->engine()) cannotMeasure("the page ran on the headless engine (see the warning above)");
  if (ends->finished == 0) cannotMeasure("the page did not load");
  for (auto _ : state) load();
  if (ends->failed > 0) state.SkipWithError("a load failed");
  state.counters["engine_pss_MB"] = static_cast<double>(engineProcessesKilobytes()) / 1024.0;
  state.SetLabel("bank limits page, 640x1136 px window");
  web.reset();
  host.reset();
  server.stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_PartnerPageToPaintedFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
