// Cost of the value readers on a product row as the server sends it: numbers and texts mixed.
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "platform/base/value.h"

namespace {

// Reads the same keys from one shared row through the integer, double and text readers in turn.
// The row is parsed on the first call and kept, and each benchmark fetches it before its loop, so
// parsing is not timed.
const Json& row() {
  static const Json r = Json::parse(R"({
    "id": 1021, "idText": "1021", "amount": 880000, "amountText": " 880000.00", "rate": 12.5,
    "rateText": "12.50%", "title": "稳盈宝 第1021期", "period": "6", "period_unit": 0, "status": null
  })");
  return r;
}

// "status" is present but null and "missing" is not in the row at all, so both cases are timed
// along with the ordinary values.
constexpr const char* kKeys[] = {"id",    "idText", "amount",      "amountText", "rate",   "rateText",
                                 "title", "period", "period_unit", "status",     "missing"};

void BM_IntValue(benchmark::State& state) {
  const Json& r = row();
  for (auto _ : state) {
    for (const char* key : kKeys) benchmark::DoNotOptimize(base::intValue(r, key));
  }
  // Each pass reads all eleven keys, so 1,000 iterations count as 11,000 items and the reported
  // rate is per read.
  state.SetItemsProcessed(state.iterations() * std::size(kKeys));
}
BENCHMARK(BM_IntValue);

void BM_DoubleValue(benchmark::State& state) {
  const Json& r = row();
  for (auto _ : state) {
    for (const char* key : kKeys) benchmark::DoNotOptimize(base::doubleValue(r, key));
  }
  state.SetItemsProcessed(state.iterations() * std::size(kKeys));
}
BENCHMARK(BM_DoubleValue);

void BM_TextOf(benchmark::State& state) {
  const Json& r = row();
  for (auto _ : state) {
    for (const char* key : kKeys) benchmark::DoNotOptimize(base::textOf(r, key));
  }
  state.SetItemsProcessed(state.iterations() * std::size(kKeys));
}
BENCHMARK(BM_TextOf);

}  // namespace
