// The request road: building and signing one request, and one queued call from the screen's side to
// its delegate's success callback over loopback, against a plain libcurl GET of the same address.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/api/NetWorkClient.h"
#include "core/api/NetworkManager.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "server-standin/Server.h"

namespace {

// Times the signing of a request by itself, then a GET to the loopback server by three routes: the
// delegate client, an HttpSession and a bare libcurl handle. Each benchmark calls world() first,
// which starts the server and installs the settings and stores that the code under test shares.
// The stores are process-wide, so the benchmark that swaps them puts in-memory ones back before it
// returns. The two direct GETs sign their address before the loop, while the queued request has
// its parameters handed over anew in each iteration.
const Params kTenParameters = {
    {"OPT", "4001"},   {"currPage", "1"},     {"pageSize", "10"},    {"id", "1021"}, {"id_number", "110"},
    {"name", "张 三"}, {"recommendName", ""}, {"amount", "1000.00"}, {"type", "2"},  {"borrowId", "77"},
};

// A server, settings pointing at it, in-memory stores and a fresh token: the state of a running app.
struct World {
  World() {
    // The server starts before its address is read, since the settings installed below have to
    // point at the running one.
    server.start();
    auto settings = base::BuildSettings::standinDefaults();
    settings.apiBaseAddress = server.baseAddress();
    base::BuildSettings::install(settings);
    store::SettingsStore::installStandard(store::SettingsStore::openInMemory());
    store::CredentialStore::installStandard(store::CredentialStore::openInMemory());
    // The same token goes to the client's store here and to the server's accepted list below; the
    // two strings have to stay equal. The expiry is a far-off time written as digits, which keeps
    // the token fresh throughout the run.
    store::CredentialStore::standard().set("access_token", "BENCHTOKEN");
    store::SettingsStore::standard().setString("expire_time", "20991231235959");
    server.acceptToken("BENCHTOKEN", 1e9);
    net::Reachability::shared().forceState(true);
  }
  standin::Server server;
};

// Built on the first call and kept until the process exits, so the server and its address stay the
// same for all benchmarks. Later calls only return the reference and do not install the stores
// again.
World& world() {
  static World instance;
  return instance;
}

void SignRequestOfTenParameters(benchmark::State& state) {
  world();
  for (auto _ : state) {
    // Completing and signing are both inside the loop. The parameter table is const, so each
    // iteration starts from the same ten entries and not from an already completed set.
    auto address =
        NetWorkClient::getparamUrl(NetWorkClient::completedParameters(kTenParameters), "/app/services/v2");
    benchmark::DoNotOptimize(address);
  }
}
BENCHMARK(SignRequestOfTenParameters);

// The same with the stores of a running app, on disk: a read then also checks that no other connection
// has changed the settings file since it was cached.
void SignRequestOfTenParametersWithStoresOnDisk(benchmark::State& state) {
  world();
  // The process id in the name keeps two runs at the same time out of each other's files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("qinglan-request-road-" + std::to_string(::getpid()));
  store::SettingsStore::installStandard(store::SettingsStore::open(folder));
  store::CredentialStore::installStandard(store::CredentialStore::open(folder));
  // The newly installed stores replace those filled by World, so the token and its expiry have to
  // be set again before anything is signed.
  store::CredentialStore::standard().set("access_token", "BENCHTOKEN");
  store::SettingsStore::standard().setString("expire_time", "20991231235959");
  for (auto _ : state) {
    auto address =
        NetWorkClient::getparamUrl(NetWorkClient::completedParameters(kTenParameters), "/app/services/v2");
    benchmark::DoNotOptimize(address);
  }
  // World will not run a second time, so its in-memory stores and their two values are rebuilt by
  // hand for the benchmarks that follow. This comes before the folder is removed, so that the
  // installed stores are no longer the ones opened on it.
  store::SettingsStore::installStandard(store::SettingsStore::openInMemory());
  store::CredentialStore::installStandard(store::CredentialStore::openInMemory());
  store::CredentialStore::standard().set("access_token", "BENCHTOKEN");
  store::SettingsStore::standard().setString("expire_time", "20991231235959");
  std::filesystem::remove_all(folder);
}
BENCHMARK(SignRequestOfTenParametersWithStoresOnDisk);

// Success and failure raise the same counter, so either outcome ends the wait in the benchmark.
struct CountingDelegate : HTTPClientDelegate {
  int answers = 0;
  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                       const std::shared_ptr<net::Task>&,
                                                       const Json&) override {
    ++answers;
  }
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                   const std::shared_ptr<net::Task>&,
                                                   const net::HttpError&) override {
    ++answers;
  }
};

void QueuedRequestToDelegate(benchmark::State& state) {
  world();
  auto delegate = std::make_shared<CountingDelegate>();
  auto client = NetWorkClient::create();
  client->setDelegate(delegate);
  const Params params = {{"OPT", "1009"}, {"id", "1021"}};
  for (auto _ : state) {
    // The counter runs on across iterations, so the wait compares it with its value before the
    // request: at 7 answers, it ends when the eighth arrives.
    const int before = delegate->answers;
    client->requestGetWithParameters("/app/services", params);
    base::RunLoop::main().runUntil([&] { return delegate->answers > before; }, 10.0);
  }
}
// Much of a request is spent waiting, which this thread's processor time would leave out, so the
// iterations are measured by the wall clock.
BENCHMARK(QueuedRequestToDelegate)->UseRealTime();

void SessionGetOfTheSameAddress(benchmark::State& state) {
  world();
  Params params = NetWorkClient::completedParameters({{"OPT", "1009"}, {"id", "1021"}});
  // Signed once outside the loop, which keeps the cost of signing out of this figure. The address
  // has no host part, as the session is created with the base address.
  const std::string address = NetWorkClient::getparamUrl(params, "/app/services/v2");
  auto session = net::HttpSession::create(world().server.baseAddress());
  for (auto _ : state) {
    bool done = false;
    session->get(
        address, net::AcceptPolicy::json({"text/plain"}),
        [&](const net::HttpResponse&, const Json&) { done = true; },
        [&](const net::HttpError&, const net::HttpResponse*) { done = true; });
    base::RunLoop::main().runUntil([&] { return done; }, 10.0);
  }
}
BENCHMARK(SessionGetOfTheSameAddress)->UseRealTime();

size_t discard(char*, size_t size, size_t count, void* sink) {
  static_cast<std::string*>(sink)->append(size * count, ' ');
  // libcurl takes a different number from the one it passed as a write error and ends the
  // transfer, so the full size is returned.
  return size * count;
}

void PlainCurlOfTheSameAddress(benchmark::State& state) {
  world();
  Params params = NetWorkClient::completedParameters({{"OPT", "1009"}, {"id", "1021"}});
  // A bare handle knows no base address, so the full one is put together here.
  const std::string address =
      world().server.baseAddress() + NetWorkClient::getparamUrl(params, "/app/services/v2");
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  // The same request headers as the client's session: it asks for compressed answers.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
  for (auto _ : state) {
    // The callback appends, so without this the string would grow with every answer.
    body.clear();
    curl_easy_perform(easy);
    benchmark::DoNotOptimize(Json::parse(body, nullptr, false));
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(PlainCurlOfTheSameAddress)->UseRealTime();

}  // namespace
