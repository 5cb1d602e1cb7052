#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/host/window/WindowHost.h"

namespace bench {

// The window on the display at scale 2, without the web engine, once it has shown its first frame; null,
// the run skipped with why, where it cannot open.
inline std::unique_ptr<host::WindowHost> openWindow(benchmark::State& state) {
  std::string error;
  if (!host::WindowHost::connectDisplay(error)) {
    state.SkipWithError(("no display: " + error + " (run under xvfb-run)").c_str());
    return nullptr;
  }
  host::WindowHost::Options options;
  options.webkit = false;
  options.scale = 2;
  auto window = host::WindowHost::open(options, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  base::RunLoop::main().runUntil([&] { return window->framesPresented() > 0; }, 10.0);
  return window;
}

}  // namespace bench
