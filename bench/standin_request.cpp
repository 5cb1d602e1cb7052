// One signed API request answered by the server stand-in from a fixture: what every request of a screen
// test costs on loopback (a fresh connection each time, as the stand-in serves one request per connection).
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <string>

#include "server-standin/Server.h"
#include "server-standin/Signing.h"

namespace {

size_t discard(char*, size_t size, size_t count, void*) {
  return size * count;
}

// Every value is made of unreserved characters, so the address carries the signed text unchanged.
std::string signedUrl(const standin::Server& server, const std::string& key, const std::string& token) {
  const std::string query = "OPT=4001&access_token=" + token +
                            "&currPage=1&nonce=ABCDEFG&sign_type=MD5&timestamp=20240301120000&version=v2";
  return server.baseAddress() + standin::Server::kApiPath + "?" + query +
         "&sign=" + standin::md5UpperHex(query + "&key=" + key);
}

void BM_SignedRequestFromFixture(benchmark::State& state) {
  standin::Server::Options options;
  standin::Server server(options);
  if (!server.start()) {
    state.SkipWithError("stand-in did not start");
    return;
  }
  server.setFixture("4001", {{"error", 0}, {"list", Json::array({1, 2, 3})}});
  server.acceptToken("0123456789abcdef0123456789abcdef", 3600);
  const std::string url = signedUrl(server, options.signingKey, "0123456789abcdef0123456789abcdef");

  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
  for (auto _ : state) {
    if (curl_easy_perform(curl) != CURLE_OK) {
      state.SkipWithError("request failed");
      break;
    }
  }
  curl_easy_cleanup(curl);
  if (!server.requests().empty() && !server.requests().back().signatureValid) {
    state.SkipWithError("request was not accepted");
  }
  server.clearRequests();
}
BENCHMARK(BM_SignedRequestFromFixture)->Unit(benchmark::kMicrosecond);

}  // namespace
