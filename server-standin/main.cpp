// qinglan-server: the loopback stand-in of the platform's server, for running the app by hand.

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/BuildSettings.h"
#include "server-standin/Server.h"

namespace {

void usage(std::ostream& out) {
  out << "usage: qinglan-server [--port N] [--fixtures DIR] [--settings FILE] [--pages-finish CODE]\n"
         "  --port defaults to the port of the settings' API address, else 8808\n"
         "  --pages-finish ends every money page at once with the result CODE (\"000\": success)\n"
         "             instead of showing its form\n";
}

// "--name value" or "--name=value".
bool takeOption(int argc, char** argv, int& i, std::string_view name, std::string& value) {
  const std::string_view arg = argv[i];
  if (arg == name) {
    // A name with no argument after it counts as not taken, so main goes on to report it as an
    // unknown option.
    if (i + 1 >= argc) return false;
    // Moves the caller's index onto the value, so main's loop does not read it as an option. The
    // next argument is taken whatever it looks like, even if it starts with "--".
    value = argv[++i];
    return true;
  }
  // The "=" must follow the name directly; a longer option that merely begins with `name` does not
  // match.
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

// The port of "http://127.0.0.1:9000", so that a server started with the app's settings file listens where
// the app will call; nullopt when the address names none.
std::optional<int> portOf(const std::string& address) {
  const std::size_t hostStart = address.find("://");
  if (hostStart == std::string::npos) return std::nullopt;
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon < hostStart + 3 || address.back() == ']') return std::nullopt;
  char* end = nullptr;
  const long port = std::strtol(address.c_str() + colon + 1, &end, 10);
  // At least one digit must have been read, and only the end or a path may follow. Port 0 is
  // refused here, though --port accepts it.
  if (end == address.c_str() + colon + 1 || (*end != '\0' && *end != '/') || port <= 0 || port > 65535) {
    return std::nullopt;
  }
  return static_cast<int>(port);
}

}  // namespace

int main(int argc, char** argv) {
  standin::Server::Options options;
  std::optional<int> port;
  std::optional<int> settingsPort;
  for (int i = 1; i < argc; ++i) {
    std::string value;
    if (takeOption(argc, argv, i, "--port", value)) {
      char* end = nullptr;
      const long number = std::strtol(value.c_str(), &end, 10);
      // An empty value needs its own test, because strtol stops at once on it and `*end` is then
      // '\0' as after a good number.
      if (value.empty() || *end != '\0' || number < 0 || number > 65535) {
        std::cerr << "qinglan-server: bad port " << value << "\n";
        return 2;
      }
      port = static_cast<int>(number);
    } else if (takeOption(argc, argv, i, "--pages-finish", value)) {
      if (value.empty()) {
        std::cerr << "qinglan-server: --pages-finish needs a result code\n";
        usage(std::cerr);
        return 2;
      }
      options.pagesFinishWith = value;
    } else if (takeOption(argc, argv, i, "--fixtures", value)) {
      options.fixturesDir = value;
    } else if (takeOption(argc, argv, i, "--settings", value)) {
      const base::BuildSettings::Result loaded = base::BuildSettings::load(value);
      if (!loaded.ok()) {
        std::cerr << "qinglan-server: " << loaded.error << "\n";
        return 2;
      }
      for (const auto& warning : loaded.warnings) std::cerr << "qinglan-server: " << warning << "\n";
      options.signingKey = loaded.settings->signingKey;
      options.fieldKey = loaded.settings->fieldKey;
      options.partnerId = loaded.settings->partnerId;
      options.appKey = loaded.settings->appKey;
      // Kept apart from `port`, so that --port wins whichever of the two options comes first.
      settingsPort = portOf(loaded.settings->apiBaseAddress);
    } else if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
      usage(std::cout);
      return 0;
    } else {
      std::cerr << "qinglan-server: unknown option " << argv[i] << "\n";
      usage(std::cerr);
      return 2;
    }
  }

  // An explicit --port 0 is a present value and is kept, which makes the server pick any free
  // port.
  options.port = port.value_or(settingsPort.value_or(8808));

  // Block the stop signals before the server's threads start, so they inherit the mask and only the
  // wait below receives them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  standin::Server server(options);
  if (!server.start()) {
    std::cerr << "qinglan-server: cannot listen on 127.0.0.1:" << options.port << "\n";
    return 1;
  }
  // Prints the server's own address instead of options.port, which may be 0; endl flushes, so a
  // program reading the output sees the line at once.
  std::cout << "qinglan-server listening on " << server.baseAddress() << std::endl;

  int received = 0;
  // Blocks the main thread until SIGINT or SIGTERM arrives; stop() then runs as ordinary code, not
  // inside a signal handler.
  sigwait(&stopSignals, &received);
  server.stop();
  return 0;
}
