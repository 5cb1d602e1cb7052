#pragma once

// The world the browse benchmarks run in: a manual clock, fresh stores in memory, no network (every
// send reports an unreachable network at once, so nothing waits on a socket) and one window.
#include <memory>

#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/net/Reachability.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"

namespace bench {

struct BrowseScene {
  explicit BrowseScene(const std::shared_ptr<ui::ViewController>& root) {
    base::Clock::install(std::make_shared<base::ManualClock>(1'796'000'000));
    base::RunLoop::main().reset();
    ui::Application::reset();
    ui::Screen::main().reset();
    auto settings = base::BuildSettings::standinDefaults();
    settings.apiBaseAddress = "http://127.0.0.1:9";
    base::BuildSettings::install(settings);
    store::SettingsStore::installStandard(store::SettingsStore::openInMemory());
    store::CredentialStore::installStandard(store::CredentialStore::openInMemory());
    net::Reachability::shared().forceState(false);
    window = ui::Window::create(ui::Screen::main().bounds());
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    base::RunLoop::main().runUntilIdle(1.0);
    // The first load's "no network" message is not part of what is measured.
    ui::MessageHUD::reset();
  }
  ~BrowseScene() {
    window.reset();
    ui::Application::reset();
    base::RunLoop::main().reset();
    net::Reachability::shared().forceState(std::nullopt);
  }
  std::shared_ptr<ui::Window> window;
};

}  // namespace bench
