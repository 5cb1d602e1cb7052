#include <benchmark/benchmark.h>

#include "core/api/NSStringEncryptDES.h"

namespace {

// A password of the length the login and registration forms send, under a key of the configured form.
void BM_Encrypt3DESKeySixteenCharacterPassword(benchmark::State& state) {
  const std::string password = "pAssw0rd12345678";
  const std::string key = "Qz8kLm2Pw9Xr4Tn6";
  for (auto _ : state) benchmark::DoNotOptimize(NSStringEncryptDES::encrypt3DESKey(password, key));
}
BENCHMARK(BM_Encrypt3DESKeySixteenCharacterPassword);

}  // namespace
