// Links of the application's scheme and push payloads, routed as the application delegate routes them
// over a key window, logged in or not. The first byte picks the kind and the login state; the rest is
// the link, or the payload's JSON.
#include <memory>

#include <nlohmann/json.hpp>

#include "FuzzInput.h"
#include "core/session/ZHttpService.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "shell/AppDelegate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool worldInstalled = [] {
    base::Clock::install(std::make_shared<base::ManualClock>());
    // The login screen reads the remembered account, as the program's start-up provides it.
    store::SettingsStore::installStandard(store::SettingsStore::openInMemory());
    return true;
  }();
  (void)worldInstalled;

  ui::Application::reset();
  base::RunLoop::main().reset();
  auto window = ui::Window::create();
  window->setRootViewController(ui::ViewController::make<ui::ViewController>());
  window->makeKeyAndVisible();

  const std::uint8_t selector = data[0];
  ZHttpService::instance().setIsLoginStatus((selector & 2) != 0);
  const std::string_view rest = fuzz::textOf(data + 1, size - 1);
  if (selector & 1) {
    const Json payload = Json::parse(rest, nullptr, /*allow_exceptions=*/false);
    if (!payload.is_discarded()) AppDelegate::routePayload(payload);
  } else {
    AppDelegate::routeLink(std::string(rest));
  }
  base::RunLoop::main().runUntilIdle(1.0);

  ui::Application::reset();
  base::RunLoop::main().reset();
  return 0;
}
