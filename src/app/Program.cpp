#include "app/Program.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "account/AccountScreens.h"
#include "account/MemberScreens.h"
#include "app/AppOptions.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "content/ContentScreens.h"
#include "invest/InvestRoadScreens.h"
#include "invest/InvestScreens.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "transfer/TransferScreens.h"
#include "user/UserScreens.h"

namespace {

int signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char byte = 1;
  [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// Runs the main loop until SIGINT or SIGTERM.
void runUntilInterrupted() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    base::RunLoop::main().run();
    return;
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  auto watch = base::RunLoop::main().watchFd(signalPipe[0], base::RunLoop::kRead,
                                             [](short) { base::RunLoop::main().stop(); });
  base::RunLoop::main().run();
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  watch.cancel();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
}

}  // namespace

void registerScreens() {
  registerUserScreens();
  registerInvestScreens();
  registerInvestRoadScreens();
  registerTransferScreens();
  registerContentScreens();
  registerAccountScreens();
  registerMemberScreens();
}

int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  const auto parsed =
      AppOptions::parse(args, AppOptions::standardDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  if (!parsed.ok()) {
    err << "qinglan: " << parsed.error << "\n";
    return 2;
  }
  const AppOptions& options = *parsed.options;
  const auto settings = base::BuildSettings::resolve(args, std::getenv("QINGLAN_SETTINGS"));
  if (!settings.ok()) {
    err << "qinglan: " << settings.error << "\n";
    return 2;
  }
  std::optional<Script> script;
  if (!options.scriptPath.empty()) {
    auto loaded = Script::load(options.scriptPath);
    if (!loaded.ok()) {
      err << "qinglan: " << loaded.error << "\n";
      return 2;
    }
    script = std::move(loaded.script);
  }
  std::error_code failed;
  std::filesystem::create_directories(options.dataDir, failed);
  if (failed) {
    err << "qinglan: cannot make the data folder " << options.dataDir << ": " << failed.message() << "\n";
    return 2;
  }

  base::BuildSettings::install(*settings.settings);
  ui::Application::shared().setInstalledApplicationSchemes(settings.settings->installedApplications);
  store::SettingsStore::installStandard(store::SettingsStore::open(options.dataDir));
  store::CredentialStore::installStandard(store::CredentialStore::open(options.dataDir));
  store::CachesFolder::setDataDirectory(options.dataDir);
  services::PhotoAlbum::setDirectory(options.photoAlbumDir());
  net::ImageCache::sharedImageCache().setDirectory((store::CachesFolder::path() / "images").string());
  ui::Screen::main().setSize(options.screen);
  registerScreens();

  auto delegate = std::make_shared<AppDelegate>();
  ui::Application::shared().launchWithOptions(delegate);

  int code = 0;
  if (script) {
    code = ScriptRunner(options.shotsDir, out).run(*script);
  } else {
    runUntilInterrupted();
  }
  // Screens and their timers go while the loop and the stores they use are still there.
  ui::Application::reset();
  base::RunLoop::main().runUntilIdle(1.0);
  return code;
}
