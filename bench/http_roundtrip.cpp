// One GET round trip on loopback: through HttpSession on the main run loop, and through a plain reused
// libcurl easy handle. Both keep their connection and decode the JSON answer, so the difference is
// what the run loop and the session add.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <string>
#include <thread>

#include "platform/base/RunLoop.h"
#include "platform/net/HttpSession.h"

namespace {

constexpr const char* kAnswer = R"({"error":0,"msg":"ok","list":[1,2,3,4,5,6,7,8]})";

class PingServer {
 public:
  PingServer() {
    server_.set_keep_alive_max_count(1'000'000);
    // Without it a reply written in two pieces waits for the client's delayed acknowledgement.
    server_.set_tcp_nodelay(true);
    server_.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kAnswer, "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() before the listening loop has begun would be lost and leave the thread running.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~PingServer() {
    server_.stop();
    thread_.join();
  }
  std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

PingServer& server() {
  static PingServer instance;
  return instance;
}

void HttpSessionGet(benchmark::State& state) {
  auto session = net::HttpSession::create(server().address());
  const auto policy = net::AcceptPolicy::json({"text/plain"});
  for (auto _ : state) {
    bool done = false;
    bool failed = false;
    session->get(
        "/ping", policy,
        [&](const net::HttpResponse&, const Json& decoded) {
          benchmark::DoNotOptimize(decoded.size());
          done = true;
        },
        [&](const net::HttpError&, const net::HttpResponse*) { done = failed = true; });
    base::RunLoop::main().runUntil([&] { return done; }, 10.0);
    if (failed || !done) {
      state.SkipWithError("request failed");
      break;
    }
  }
}
BENCHMARK(HttpSessionGet)->UseRealTime();

size_t appendBody(char* data, size_t size, size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

void CurlEasyGet(benchmark::State& state) {
  std::string body;
  CURL* easy = curl_easy_init();
  const std::string url = server().address() + "/ping";
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  for (auto _ : state) {
    body.clear();
    CURLcode code = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK || status != 200) {
      state.SkipWithError("request failed");
      break;
    }
    Json decoded = Json::parse(body);
    benchmark::DoNotOptimize(decoded.size());
  }
  curl_easy_cleanup(easy);
}
BENCHMARK(CurlEasyGet)->UseRealTime();

}  // namespace
