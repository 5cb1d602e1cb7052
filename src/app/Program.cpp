#include "app/Program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "account/AccountScreens.h"
#include "account/MemberScreens.h"
#include "account/MoneyScreens.h"
#include "app/AppOptions.h"
#include "app/ControlChannel.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/SettingsLookup.h"
#include "app/WindowIdentity.h"
#include "borrow/BorrowScreens.h"
#include "content/ContentScreens.h"
#include "core/session/AccountTraces.h"
#include "invest/InvestRoadScreens.h"
#include "invest/InvestScreens.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Bundle.h"
#include "platform/base/LateLibrary.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpSession.h"
#include "platform/net/ImageCache.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/CredentialStore.h"
#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderAudit.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/SecretKeyring.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/web/URLRequest.h"
#include "shell/AppDelegate.h"
#include "transfer/TransferScreens.h"
#include "user/UserScreens.h"

namespace {

int signalPipe[2] = {-1, -1};
// Set while the main loop reads the pipe: only then can a stop signal ask for a clean stop. Before (the
// start, with its blocking steps), during a script run and after the loop, nothing would read the
// request, so the signal ends the program at once.
volatile std::sig_atomic_t loopListens = 0;
// The signal whose clean stop is under way; 0 before.
volatile std::sig_atomic_t stopping = 0;

// How long a clean stop may take before the stop signal ends the program all the same: a loop held in a
// blocking step never reads the request.
constexpr unsigned kCleanStopSeconds = 10;

// What the signal would have done without our handler: the program ends, killed by it.
void endBy(int signal) {
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void onStopSignal(int signal) {
  const int savedErrno = errno;
  if (!loopListens || stopping) {
    endBy(signal);
  } else {
    stopping = signal;
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    ::alarm(kCleanStopSeconds);
  }
  errno = savedErrno;
}

void onCleanStopOverdue(int) {
  endBy(stopping ? stopping : SIGTERM);
}

// Runs the main loop until SIGINT or SIGTERM.
void runUntilInterrupted(std::ostream& out) {
  installStopSignals();
  if (signalPipe[0] < 0) {
    base::RunLoop::main().run();
    return;
  }
  auto watch = base::RunLoop::main().watchFd(signalPipe[0], base::RunLoop::kRead,
                                             [](short) { base::RunLoop::main().stop(); });
  // Listening before the line is out: whoever reads it may stop the program at once.
  loopListens = 1;
  out << "qinglan: running until stopped (Ctrl-C)" << std::endl;
  base::RunLoop::main().run();
  loopListens = 0;
  watch.cancel();
}

}  // namespace

void installStopSignals() {
  if (signalPipe[0] >= 0) return;
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  struct sigaction overdue {};
  overdue.sa_handler = onCleanStopOverdue;
  sigemptyset(&overdue.sa_mask);
  sigaction(SIGALRM, &overdue, nullptr);
}

void registerScreens() {
  registerUserScreens();
  registerInvestScreens();
  registerInvestRoadScreens();
  registerTransferScreens();
  registerBorrowScreens();
  registerMoneyScreens();
  registerContentScreens();
  registerAccountScreens();
  registerMemberScreens();
}

int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FrontEnd* frontEnd) {
  auto parsed =
      AppOptions::parse(args, AppOptions::standardDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  if (!parsed.ok()) {
    err << "qinglan: " << parsed.error << "\n";
    return 2;
  }
  const AppOptions& options = *parsed.options;
  if (options.help) {
    out << AppOptions::kUsage << "\n";
    return 0;
  }
  if (options.version) {
    out << "qinglan " << QINGLAN_VERSION << "\n";
    return 0;
  }
  if (options.needsDisplay() && !frontEnd) {
    err << "qinglan: --window and --web-engine webkit need the window program (qinglan-window)\n";
    return 2;
  }
  for (const auto& line : options.refusedLinks) err << "qinglan: " << line << "\n";
  // A second start of a window hands over to the one open on its data folder, which comes forward (and
  // opens the start's link): from the menu, that is what a person asks for, and the lock would only
  // refuse it.
  if (frontEnd && options.claimsApplicationId()) {
    const std::string standard =
        AppOptions::standardDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (frontEnd->handOverTo(WindowIdentity::applicationIdFor(options.dataDir, standard),
                             options.link ? options.link->absoluteString() : std::string())) {
      out << "qinglan: the window of the data folder " << options.dataDir
          << " is open already and was brought forward\n";
      if (options.link) out << "qinglan: the link was handed to it\n";
      return 0;
    }
  }
  // A start that cannot go on says why on the terminal, and in a window too to a person who may have none.
  const bool showsFailure = frontEnd && options.showsStartFailureInWindow();
  const auto refuse = [&](const std::string& reason) {
    err << "qinglan: " << reason << "\n" << std::flush;
    if (showsFailure) frontEnd->showStartFailure(reason);
    return 2;
  };
  // Without its fonts and pictures every screen would draw wrong, and the tour would be missing.
  if (!base::Bundle::hasResources()) {
    return refuse("cannot find the resources (fonts, pictures, the tour): " +
                  base::Bundle::defaultResourceDirectory().string() + " holds no " +
                  base::Bundle::kResourceMarker + "; install the program whole, or name their folder in " +
                  base::Bundle::kResourceOverride);
  }
  const auto settingsFile = SettingsLookup::choose(
      options.settingsGiven, std::getenv("QINGLAN_SETTINGS"),
      SettingsLookup::standardFiles(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")));
  for (const auto& line : settingsFile.refused) err << "qinglan: " << line << "\n";
  const auto settings =
      base::BuildSettings::resolve(args, settingsFile.file.empty() ? nullptr : settingsFile.file.c_str());
  if (!settings.ok()) return refuse(settings.error);
  for (const auto& warning : settings.warnings) err << "qinglan: " << warning << "\n";
  std::optional<Script> script;
  if (!options.scriptPath.empty()) {
    auto loaded = Script::load(options.scriptPath);
    if (!loaded.ok()) {
      err << "qinglan: " << loaded.error << "\n";
      return 2;
    }
    script = std::move(loaded.script);
  }
  auto dataFolder = store::DataFolderWalk::make(options.dataDir);
  if (!dataFolder.ok())
    return refuse("cannot use the data folder " + options.dataDir + ": " + dataFolder.error);
  // Everything after opens through the folder checked here, wherever it is moved meanwhile.
  store::DataFolder::hold(dataFolder);
  // What the stores and caches say names the folder through /proc, which means nothing to a person.
  base::setLogSink([](base::LogLevel level, std::string_view line) {
    const char* kind = level == base::LogLevel::error     ? "error"
                       : level == base::LogLevel::warning ? "warning"
                                                          : "info";
    const std::string told = store::DataFolder::toldInText(line);
    std::fprintf(stderr, "qinglan %s: %s\n", kind, told.c_str());
  });
  struct LogSinkReset {
    ~LogSinkReset() { base::setLogSink({}); }
  } logSinkReset;
  const std::string held = store::DataFolder::heldPath().string();
  // The user's account and credentials never go into files another user made and can read.
  if (const auto foreign = store::DataFolderAudit::entryOfAnotherUser(held); !foreign.empty()) {
    return refuse(
        "cannot use the data folder " + dataFolder.path.string() + ": " + foreign +
        "; the client uses only entries of its own there (move it away or give another --data-dir)");
  }
  // One client per data folder: a second one would act on the first one's account and write its stores
  // over the first one's changes. The lock is held until this run ends, however it ends.
  const auto claim = store::DataFolderLock::claimForRun(held);
  if (!claim.ok()) {
    if (claim.heldBy) {
      return refuse("the data folder " + dataFolder.path.string() + " is in use by another qinglan (pid " +
                    std::to_string(*claim.heldBy) +
                    "); one client runs per data folder: end that one, or give another --data-dir");
    }
    if (claim.isHeld) {
      return refuse("the data folder " + dataFolder.path.string() +
                    " is in use: another process holds its lock " +
                    (dataFolder.path / store::DataFolderLock::kFileName).string() +
                    "; one client runs per data folder: end that one, or give another --data-dir");
    }
    return refuse("cannot use the data folder " + dataFolder.path.string() + ": " +
                  store::DataFolder::toldInText(claim.error));
  }
  // Only the client holding the folder may set its caches aside.
  const auto ownFolders = store::DataFolderAudit::checkOwnFolders(held);
  if (!ownFolders.ok()) {
    return refuse("cannot use the data folder " + dataFolder.path.string() + ": " + ownFolders.error);
  }
  if (!ownFolders.setAside.empty()) {
    err << "qinglan: the caches folder held a link or another user's entry; it was set aside as "
        << (dataFolder.path / ownFolders.setAside).string() << " and a new one made\n";
  }
  // From here on everyone, the window's web engine included, takes the one real folder.
  parsed.options->dataDir = dataFolder.path.string();
  parsed.options->heldDataDir = held;

  // The run goes ahead: the libraries opened when first needed (the first frame needs both: its icons, the
  // home page's answer) load beside the rest of the start, one after the other on one thread, in the order
  // the launch needs them: the tab bar's icons are read before the home page's first request is made. A
  // load still running at the end would run its libraries' constructors beside the exit's destructors, so
  // every way out of here waits for it.
  ui::Image::startLoadingSvgLibrary();
  net::startLoadingCurl();
  struct LoadsEnded {
    ~LoadsEnded() { base::LateLibrary::waitForStarted(); }
  } loadsEnded;

  // Said once the run goes ahead: a run refused for another reason says that alone.
  if (!settingsFile.fallbackNote.empty()) err << "qinglan: " << settingsFile.fallbackNote << "\n";
  base::BuildSettings installed = *settings.settings;
  installed.withoutSettingsFile = settingsFile.source == SettingsLookup::Source::standin;
  base::BuildSettings::install(std::move(installed));
  ui::Application::shared().setInstalledApplicationSchemes(settings.settings->installedApplications);
  // SQLite opens no path through a link: it takes the real one and reopens it only for its journal, which
  // then fails rather than make anything where the folder was.
  store::SettingsStore::installStandard(store::SettingsStore::open(options.dataDir));
  store::CredentialStore::installStandard(
      store::CredentialStore::open(options.dataPath(), store::SecretKeyring::desktop()));
  store::CachesFolder::setDataDirectory(options.dataPath());
  services::PhotoAlbum::setDirectory(options.photoAlbumDir());
  net::ImageCache::sharedImageCache().setDirectory(
      options.dataPath(),
      std::filesystem::path(store::CachesFolder::kFolderName) / store::CachesFolder::kImagesFolderName);
  // A removal of an account's traces that a run left unfinished ends before any login or page, while no
  // web engine holds its stores.
  if (!AccountTraces::finishInterrupted()) {
    err << "qinglan: an account's traces could not all be removed; the next start tries again\n";
  }
  ui::Screen::main().setSize(options.screen);
  registerScreens();

  auto delegate = std::make_shared<AppDelegate>();
  ui::Application::shared().launchWithOptions(delegate);

  int code = 0;
  if (frontEnd && options.needsDisplay()) {
    // The first screen's requests began at the launch; the toolkit's start would hold them back until
    // the loop runs, so they are written now and their answers come meanwhile.
    net::HttpSession::sendStartedRequests();
    std::string error;
    if (!frontEnd->open(options, error)) {
      code = refuse(error);
    } else {
      // Closing the window ends the program as a stop signal does.
      frontEnd->setOnClose([] { base::RunLoop::main().stop(); });
    }
  }
  // As another application's link reaches the phone's application: once it has launched and its frame is
  // up.
  if (code == 0 && options.link) ui::Application::shared().openURLFromApplication(*options.link);
  ScriptRunner runner(options.shotsDir, out);
  if (frontEnd && options.needsDisplay()) {
    runner.setShotWriter([frontEnd](const std::string& path) { return frontEnd->writeFrame(path); });
  }
  if (code != 0) {
    // The window could not open: nothing runs.
  } else if (script) {
    code = runner.run(*script);
  } else {
    std::optional<ControlChannel> control;
    if (options.control && frontEnd) control.emplace(runner, *frontEnd, out);
    runUntilInterrupted(out);
  }
  if (frontEnd) frontEnd->close();
  // Answers still on their way would keep the loop busy until their time-out.
  net::HttpSession::cancelAllRunning();
  // Screens and their timers go while the loop and the stores they use are still there.
  ui::Application::reset();
  base::RunLoop::main().runUntilIdle(1.0);
  return code;
}
