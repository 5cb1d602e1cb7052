// The money pages' result signal: the address a page sends the web view to, checked against the API
// origin and read for its code and message. The first line of the input is the API base address.
#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "shell/WebFlowResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::textOf(data, size);
  const auto newline = input.find('\n');
  const std::string base(newline == std::string_view::npos ? std::string_view() : input.substr(0, newline));
  const std::string address(newline == std::string_view::npos ? input : input.substr(newline + 1));

  WebFlowResult::read(address);
  WebFlowResult::sameOrigin(address, base);
  if (auto result = WebFlowResult::parse(address, base)) {
    // A signal is only ever taken from the API's own origin.
    if (!WebFlowResult::sameOrigin(address, base)) __builtin_trap();
  }
  return 0;
}
