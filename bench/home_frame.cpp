// The home page's answer, from the JSON text to a painted frame.
#include <benchmark/benchmark.h>

#include <string>

#include "BrowseScene.h"
#include "invest/HomeViewController.h"
#include "platform/render/Painter.h"

namespace {

// A home answer of `products` products and `banners` banners, as the server sends it.
std::string homeAnswer(int products, int banners) {
  Json bids = Json::array();
  for (int i = 0; i < products; ++i) {
    bids.push_back({{"id", 1000 + i},
                    {"title", "青岚季盈 QL-" + std::to_string(1000 + i)},
                    {"aprStr", "12.00%"},
                    {"period_unit", i % 3 - 1},
                    {"period", "3"},
                    {"investmentAmountStr", i % 5 == 0 ? "0.00" : "86,500.00"},
                    {"loan_schedule", "99.5"},
                    {"minInvestAmountStr", "100.00"},
                    {"min_invest_amount", 100},
                    {"investExpireTimeStr", i % 4 == 0 ? "2026-11-30 10:00:00" : "2030-06-30 20:00:00"},
                    {"product_name", "信用标"},
                    {"is_debt", 1}});
  }
  Json ads = Json::array();
  for (int i = 0; i < banners; ++i) {
    ads.push_back({{"image_filename", "/upload/images/banner" + std::to_string(i % 3 + 1) + ".png"},
                   {"url", "/front/activity/" + std::to_string(i)}});
  }
  return Json{{"error", 0},
              {"currentTime", "2026-12-14 09:00:00"},
              {"sumIncome", 3862741.56},
              {"sumInvest", "128650000"},
              {"homeAds", ads},
              {"bids", bids}}
      .dump();
}

// Parsing, filling the models, replacing strip and banners, reloading, laying out and painting the
// whole 320 × 568 window at scale 2: what one answer costs before the user sees it.
void BM_HomeAnswerToPaintedFrame(benchmark::State& state) {
  auto home = HomeViewController::create();
  bench::BrowseScene scene(home);
  const std::string text = homeAnswer(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    const Json answer = Json::parse(text);
    home->httpResponseSuccessDataTaskDidSuccessWithObject(nullptr, nullptr, answer);
    auto surface = render::paintToSurface(*scene.window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.counters["rows"] = static_cast<double>(home->arrayData().size());
  state.SetLabel("640x1136 px");
}
BENCHMARK(BM_HomeAnswerToPaintedFrame)->Args({50, 5})->Unit(benchmark::kMillisecond);

}  // namespace
