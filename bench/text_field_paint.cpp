// Painting a one-line field given a referral code of some length, as a link fills the registration's
// referrer field: the cost should stay that of the line on screen, whatever the code's length.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/render/Painter.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/TextField.h"

namespace {

void BM_PaintFieldWithLongText(benchmark::State& state) {
  base::Clock::install(std::make_shared<base::ManualClock>());
  base::RunLoop::main().reset();
  ui::Application::reset();
  ui::Screen::main().reset();
  auto window = ui::Window::create(ui::Rect(0, 0, 320, 60));
  auto field = ui::TextField::create(ui::Rect(10, 10, 300, 40));
  field->setBorderStyle(ui::TextBorderStyle::roundedRect);
  window->addSubview(field);
  window->makeKeyAndVisible();
  const auto length = static_cast<std::size_t>(state.range(0));
  std::string code;
  while (code.size() < length) code += "A7x";
  code.resize(length);
  field->setText(code);
  window->layoutIfNeeded();
  for (auto _ : state) {
    auto surface = render::paintToSurface(*window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.counters["kept"] = static_cast<double>(field->text().size());
  window.reset();
  ui::Application::reset();
  base::RunLoop::main().reset();
}
BENCHMARK(BM_PaintFieldWithLongText)->Arg(20)->Arg(30'000)->Arg(400'000)->Unit(benchmark::kMicrosecond);

}  // namespace
