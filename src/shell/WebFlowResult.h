#pragma once

#include <optional>
#include <string>

// The outcome a money page reports by sending the web view to the server's result address. Only the
// API server may end a flow this way: the same address on any other origin is an ordinary page.
struct WebFlowResult {
  static constexpr const char* kSignalMarker = "/BaseController/phoneErrorInfo?";
  static constexpr const char* kSuccessCode = "000";

  // Percent-decoded; empty when the address carries none.
  std::string message;
  bool success = false;

  // The result when `address` is the signal on the origin (scheme, host, port) of `apiBaseAddress`.
  static std::optional<WebFlowResult> parse(const std::string& address, const std::string& apiBaseAddress);
  // Against the API base address in force.
  static std::optional<WebFlowResult> parse(const std::string& address);

  // The reading of a signal address, without the origin check. Two layouts are in use: the code first
  // with the message as the value of "msg" after it, or "msg" first with the code as the last value.
  static WebFlowResult read(const std::string& address);
  // Same scheme, host and port, the scheme's default port standing in for a missing one.
  static bool sameOrigin(const std::string& address, const std::string& other);
};
