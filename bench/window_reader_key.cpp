// A key typed into a field in the window on a display, from the input router to the frame that shows
// it, with the screen reader's stand-ins there (an assistive technology on) and without, at a short text
// and at 2,000 characters: the reader's cost beside the window's own. And a screen change, the same way. Run
// under dbus-run-session and xvfb-run: the desktop's accessibility status is set on the private session bus,
// which starts the accessibility bus the toolkit then sends its events on.
#include <gio/gio.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "BenchWindow.h"
#include "ProcessorTime.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/host/input/InputRouter.h"
#include "platform/host/window/WindowHost.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"

namespace {

using bench::processorSeconds;

// Sets the desktop's accessibility status, as a screen reader starting or stopping does. False where
// there is no session bus or no accessibility bus to start.
bool setReaderStatus(bool on, std::string& error) {
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &failure);
  if (!bus) {
    error = failure ? failure->message : "no session bus";
    g_clear_error(&failure);
    return false;
  }
  bool done = true;
  for (const char* name : {"IsEnabled", "ScreenReaderEnabled"}) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        g_variant_new("(ssv)", "org.a11y.Status", name, g_variant_new_boolean(on)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &failure);
    if (!reply) {
      error = failure ? failure->message : "no accessibility bus";
      g_clear_error(&failure);
      done = false;
      break;
    }
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return done;
}

// The window, once the reader's status reached it; null, the run skipped with why, where it cannot.
std::unique_ptr<host::WindowHost> openWindow(benchmark::State& state, bool reader) {
  auto host = bench::openWindow(state);
  if (!host) return nullptr;
  base::RunLoop::main().runUntil([&] { return host->readerBridgeActive() == reader; }, 10.0);
  if (host->readerBridgeActive() != reader) {
    state.SkipWithError("the reader's status did not reach the window");
    return nullptr;
  }
  return host;
}

// A fresh application on the real clock, with the desktop's accessibility status as `reader` says; false,
// the run skipped with why, where there is no bus to set it on.
bool startFresh(benchmark::State& state, bool reader) {
  base::Clock::install(std::make_shared<base::RealClock>());
  base::RunLoop::main().reset();
  ui::Application::reset();
  ui::Screen::main().reset();
  std::string error;
  if (setReaderStatus(reader, error)) return true;
  state.SkipWithError(("no accessibility bus: " + error + " (run under dbus-run-session)").c_str());
  return false;
}

// Letters of a field's worth: a name, an address, a note pasted in.
std::string letters(std::size_t count) {
  static const char* const words[] = {"青岚", "借款", "还款", "计划", "每月", "到账"};
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.append(words[(i / 2) % 6], (i % 2) * 3, 3);
  return text;
}

// A key, a display refresh after the last frame as a person's keys come, from the input router to the
// frame that shows it: `state.range(0)` 1 with the reader on, 0 off; `state.range(1)` the characters
// in the field. The key typed and the one after deleted, so the text keeps its length.
void BM_WindowFieldKeyWithReader(benchmark::State& state) {
  const bool reader = state.range(0) != 0;
  const auto length = static_cast<std::size_t>(state.range(1));
  if (!startFresh(state, reader)) return;
  std::string error;
  auto controller = std::make_shared<ui::ViewController>();
  auto window = ui::Window::create(ui::Screen::main().bounds());
  window->setRootViewController(controller);
  window->makeKeyAndVisible();
  auto field = ui::TextField::create(ui::Rect(10, 100, 300, 44));
  field->setPlaceholder("备注");
  controller->view()->addSubview(field);
  field->setText(letters(length));
  window->layoutIfNeeded();
  auto host = openWindow(state, reader);
  if (!host) return;
  auto& loop = base::RunLoop::main();
  field->becomeFirstResponder();
  loop.runUntil([] { return false; }, 0.2);
  double cpu = 0;
  int keys = 0;
  // All a key makes the window do, its frame and what follows it (the stand-ins brought up to date, the
  // toolkit's events and its layout of them), until the next key.
  const double allBefore = processorSeconds();
  for (auto _ : state) {
    loop.runUntil([] { return false; }, 0.02);
    const int before = host->framesPresented();
    const double cpuBefore = processorSeconds();
    const auto start = std::chrono::steady_clock::now();
    if (++keys % 2)
      host->input().commitText("好");
    else
      host->input().pressKey(host::InputRouter::Key::backspace);
    host->inputArrived();
    loop.runUntil([&] { return host->framesPresented() > before; }, 5.0);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu += processorSeconds() - cpuBefore;
  }
  loop.runUntil([] { return false; }, 0.02);
  state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000, benchmark::Counter::kAvgIterations);
  state.counters["cpu_all_ms"] =
      benchmark::Counter((processorSeconds() - allBefore) * 1000, benchmark::Counter::kAvgIterations);
  host.reset();
  field.reset();
  window.reset();
  ui::Application::reset();
  loop.reset();
  setReaderStatus(false, error);
}
// A screen of a list's worth of rows: a caption and a figure each, and a button.
std::shared_ptr<ui::ViewController> screenOfRows(int rows, int seed) {
  auto controller = std::make_shared<ui::ViewController>();
  controller->setTitle("屏幕" + std::to_string(seed));
  for (int i = 0; i < rows; ++i) {
    const double y = 70 + i * 24;
    auto caption = ui::Label::create(ui::Rect(10, y, 120, 20));
    caption->setText("待收本息" + std::to_string(i));
    auto figure = ui::Label::create(ui::Rect(140, y, 100, 20));
    figure->setText(std::to_string(seed * 1000 + i) + ".00");
    auto button = ui::Button::create(ui::Rect(250, y, 60, 20));
    button->setTitleForState("查看" + std::to_string(i), 0);
    for (const auto& view : std::vector<std::shared_ptr<ui::View>>{caption, figure, button})
      controller->view()->addSubview(view);
  }
  return controller;
}

// A screen change, the window's root controller replaced by another of `state.range(1)` rows, with the
// reader on (`state.range(0)` 1) and off: the processor time of the change, of its frame and of all that
// follows it (the stand-ins made and the old ones taken away, the toolkit's events), until the window is
// idle again. Time on the processor, not on the clock: a busy machine lengthens the waits, not the work.
void BM_WindowScreenChangeWithReader(benchmark::State& state) {
  const bool reader = state.range(0) != 0;
  const int rows = static_cast<int>(state.range(1));
  if (!startFresh(state, reader)) return;
  std::string error;
  std::shared_ptr<ui::ViewController> screens[] = {screenOfRows(rows, 1), screenOfRows(rows, 2)};
  auto window = ui::Window::create(ui::Screen::main().bounds());
  window->setRootViewController(screens[0]);
  window->makeKeyAndVisible();
  window->layoutIfNeeded();
  auto host = openWindow(state, reader);
  if (!host) return;
  auto& loop = base::RunLoop::main();
  loop.runUntil([] { return false; }, 0.2);
  int changes = 0;
  for (auto _ : state) {
    const int before = host->framesPresented();
    const double cpuBefore = processorSeconds();
    const auto& next = screens[++changes % 2];
    window->setRootViewController(next);
    window->layoutIfNeeded();
    next->view()->setNeedsDisplay();
    host->inputArrived();
    loop.runUntil([&] { return host->framesPresented() > before; }, 5.0);
    // What follows the frame (the stand-ins follow it) comes within a few frames.
    loop.runUntil([] { return false; }, 0.05);
    state.SetIterationTime(processorSeconds() - cpuBefore);
  }
  host.reset();
  window.reset();
  ui::Application::reset();
  loop.reset();
  setReaderStatus(false, error);
}
BENCHMARK(BM_WindowScreenChangeWithReader)
    ->ArgNames({"reader", "rows"})
    ->Args({0, 30})
    ->Args({1, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40);

BENCHMARK(BM_WindowFieldKeyWithReader)
    ->ArgNames({"reader", "characters"})
    ->Args({0, 20})
    ->Args({1, 20})
    ->Args({0, 2000})
    ->Args({1, 2000})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(60);

}  // namespace
