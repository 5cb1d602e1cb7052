/*
 * Loads libcurl at run time and hands out one shared table of its functions, filled on the first
 * curl() call.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/base/LateLibrary.h"
#include "platform/base/Log.h"

#include <string>
#include <vector>

namespace net {
namespace {

base::LateLibrary& curlLibrary() {
#define QINGLAN_CURL_NAME(name) "curl_" #name,
  static const std::vector<std::string> names = {QINGLAN_CURL_FUNCTIONS(QINGLAN_CURL_NAME)};
#undef QINGLAN_CURL_NAME
  // Never destroyed: transfers may end at the program's very end.
  static auto* library = new base::LateLibrary("libcurl.so.4", names);
  return *library;
}

}  // namespace

const CurlFunctions* curl() {
  // Runs once, other threads waiting meanwhile; a failed load stays null for good, so callers must
  // check.
  static const CurlFunctions* const functions = []() -> const CurlFunctions* {
    auto& library = curlLibrary();
    if (!library.waitOrSay(base::logError, "the network cannot be used")) return nullptr;
    auto* loaded = new CurlFunctions{};
    std::size_t index = 0;
// Names and fields expand from the same list, so index 0 is the first function in both;
// global_init then precedes any caller's use.
#define QINGLAN_CURL_TAKE(name) loaded->name = library.as<decltype(&curl_##name)>(index++);
    QINGLAN_CURL_FUNCTIONS(QINGLAN_CURL_TAKE)
#undef QINGLAN_CURL_TAKE
    loaded->global_init(CURL_GLOBAL_DEFAULT);
    return loaded;
  }();
  return functions;
}

void startLoadingCurl() {
  curlLibrary().startLoading();
}

}  // namespace net
