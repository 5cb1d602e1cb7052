// The "我" tab refreshed with a balance of some length, from the record to a painted frame: the cost
// should stay that of the lines on screen, whatever the length of the text the server sent.
#include <benchmark/benchmark.h>

#include <string>

#include "BrowseScene.h"
#include "account/ProfileViewController.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "platform/render/Painter.h"

namespace {

// Filling the tab from the record, laying it out and painting the 320 × 568 window at scale 2.
void BM_ProfileTabRefreshedFrame(benchmark::State& state) {
  auto tab = ProfileViewController::create();
  bench::BrowseScene scene(tab);
  // Shown before anybody logged in, the tab asked for the login; the user is in now.
  tab->dismissViewController(false);
  base::RunLoop::main().runUntilIdle(1.0);
  ZHttpService::instance().setIsLoginStatus(true);
  AppDefaultUtil::sharedInstance().loginTimeoutTime(base::Clock::current().now() + 3600);
  std::string balance;
  for (int i = 0; balance.size() < static_cast<std::size_t>(state.range(0)); ++i)
    balance += static_cast<char>('a' + i % 26);
  auto record = UserInfoHolder::userInfo();
  record->setIsLogin("1");
  record->setUserName("青岚用户8866");
  record->setAvailableBalance(balance);
  for (auto _ : state) {
    tab->update();
    scene.window->layoutIfNeeded();
    auto surface = render::paintToSurface(*scene.window, 2);
    benchmark::DoNotOptimize(surface.get());
  }
  state.counters["presented"] = tab->presentedViewController() ? 1 : 0;
  state.SetLabel("640x1136 px");
  ZHttpService::resetForTesting();
  UserInfoHolder::setUserInfo(nullptr);
}
BENCHMARK(BM_ProfileTabRefreshedFrame)->Arg(8)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
