#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <filesystem>

#include "app/AppOptions.h"
#include "app/EngineRuntimeFolder.h"
#include "app/LinkArgument.h"
#include "app/Program.h"
#include "app/SessionBusSearch.h"
#include "app/WindowIdentity.h"
#include "platform/base/Environment.h"
#include "platform/base/Log.h"
#include "platform/host/window/SessionApplication.h"
#include "platform/host/window/StartFailureWindow.h"
#include "platform/host/window/WindowHost.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/DataFolder.h"
#include "platform/store/DataFolderAudit.h"
#include "platform/store/DataFolderLock.h"
#include "platform/store/DataFolderWalk.h"
#include "platform/store/StoreFiles.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

// The web engine's folder `within` the data folder, made owner-only; empty, and said, when a part of the
// way is a link or not the user's: the engine would write through it, so it keeps its stores in memory.
std::string engineFolder(const std::filesystem::path& dataDir, const std::filesystem::path& within) {
  const store::OwnFolder folder = store::openOwnFolder(dataDir, within, true);
  // Checked through the held folder, but handed over by its real path: the engine binds its folders into
  // its page processes' sandbox, where this process's descriptors mean nothing.
  if (folder.ok()) return store::DataFolder::shown(dataDir / within);
  base::logWarning("web engine: " + folder.problem +
                   "; the pages' cookies and cache are kept in memory only");
  return {};
}

// Guard copies in `folder` that crashed runs left: every one in the data folder, which no other run holds;
// in a runtime folder shared with other runs, those whose run is no live qinglan.
void removeLeftGuardCopies(const std::filesystem::path& folder, bool everyOne) {
  // Both folders were checked at start: the held data folder, a runtime folder walked as it was.
  store::Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return;
  const std::string_view prefix = store::DataFolderAudit::kPageGuardFolderPrefix;
  std::vector<std::string> left;
  store::forEachEntry(fd.get(), [&](const char* name) {
    const std::string_view entry(name);
    if (!entry.starts_with(prefix)) return true;
    const std::string_view rest = entry.substr(prefix.size());
    pid_t run = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), run);
    const bool ofALiveRun = error == std::errc() && end != rest.data() && *end == '-' &&
                            store::DataFolderLock::isLiveQinglan(run);
    // A copy whose name carries no run is of an earlier version: in a shared folder it cannot be told.
    if (everyOne || (error == std::errc() && end != rest.data() && !ofALiveRun)) left.emplace_back(name);
    return true;
  });
  for (const auto& name : left) store::removeEntryAt(fd.get(), name.c_str());
}

// The runtime folder the engine's sandbox and the guard's copy use (see EngineRuntimeFolder), chosen in
// main; empty when there is none.
std::filesystem::path engineRuntime;
// What the choice has to say, said once the window opens: a run refused for another reason says that alone.
std::string engineRuntimeNote;
bool engineRuntimeMissing = false;

// Hands the engine a runtime folder it can use: where it is not XDG_RUNTIME_DIR, the environment says so
// to the engine. What the toolkit found in a usable but long XDG_RUNTIME_DIR (the display's socket, the
// session bus) is named by its whole path, so moving the variable loses neither.
void useUsableRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const auto choice = EngineRuntimeFolder::choose(runtime);
  if (choice.kind == EngineRuntimeFolder::Kind::users) {
    engineRuntime = choice.folder;
    return;
  }
  if (choice.kind == EngineRuntimeFolder::Kind::none) {
    engineRuntimeNote = "web engine: " + choice.why + "; pages may not show";
    engineRuntimeMissing = true;
    return;
  }
  if (runtime && runtime[0] == '/' && store::DataFolderWalk::openExisting(runtime, true).ok()) {
    const std::filesystem::path users(runtime);
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && wayland[0] != '/')
      base::setEnvironment("WAYLAND_DISPLAY", (users / wayland).string());
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && ::access((users / "bus").c_str(), F_OK) == 0)
      base::setEnvironment("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (users / "bus").string());
  }
  engineRuntime = choice.folder;
  engineRuntimeNote = "web engine: " + choice.why + "; the engine runs in " + choice.folder.string();
  base::setEnvironment("XDG_RUNTIME_DIR", choice.folder.string());
}

// Everything this program sets in its environment, set before its first thread (the libraries' loader,
// the keyring's, the toolkit's) exists: the C library's environment cannot change beside a reader.
void settleEnvironment(const std::vector<std::string>& args) {
  ui::TextMeasure::chooseFontConfigFile();
  host::WindowHost::settleEnvironment();
  const auto parsed =
      AppOptions::parse(args, AppOptions::standardDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  if (parsed.ok() && parsed.options->usesWebKit()) useUsableRuntimeFolder();
  // After the runtime folder: the search looks for the bus where the toolkit will.
  skipSessionBusSearchThatCannotSucceed();
}

// The desktop window as the program's front end.
class WindowFrontEnd : public FrontEnd {
 public:
  bool open(const AppOptions& options, std::string& error) override {
    if (options.usesWebKit()) {
      if (engineRuntimeMissing) {
        base::logWarning(engineRuntimeNote);
      } else if (!engineRuntimeNote.empty()) {
        base::logInfo(engineRuntimeNote);
      }
      // The runtime folder is shared with the user's other runs; the data folder is held by this run
      // alone: a copy there is a crashed run's.
      if (!engineRuntime.empty()) removeLeftGuardCopies(engineRuntime, false);
      removeLeftGuardCopies(options.dataPath(), true);
    }
    host::WindowHost::Options windowOptions;
    windowOptions.scale = options.scale;
    windowOptions.webkit = options.usesWebKit();
    windowOptions.webDataDir = engineFolder(options.dataPath(), store::CachesFolder::kWebEngineFolderName);
    windowOptions.webCacheDir =
        engineFolder(options.dataPath(), std::filesystem::path(store::CachesFolder::kFolderName) /
                                             store::CachesFolder::kWebEngineFolderName);
    host_ = host::WindowHost::open(windowOptions, error);
    return host_ != nullptr;
  }
  void setOnClose(std::function<void()> onClose) override {
    if (host_) host_->setOnClose(std::move(onClose));
  }
  bool writeFrame(const std::string& path) override { return host_ && host_->writeFramePNG(path); }
  void requestClose() override {
    if (host_) host_->requestClose();
  }
  void setMinimized(bool minimized) override {
    if (host_) host_->setMinimized(minimized);
  }
  void commitInputMethodText(const std::string& text) override {
    if (host_) host_->commitInputMethodText(text);
  }
  void showInputMethodPreedit(const std::string& text) override {
    if (host_) host_->showInputMethodPreedit(text);
  }
  void setClipboardText(const std::string& text) override {
    if (host_) host_->setClipboardText(text);
  }
  void close() override { host_.reset(); }
  bool handOverTo(const std::string& applicationId, const std::string& link) override {
    auto claim = host::SessionApplication::claim(applicationId, link);
    if (claim.handedOver) return true;
    // Said, not refused: the run goes on, and the data folder's lock still keeps two clients off one folder.
    if (!claim.problem.empty())
      base::logInfo("the window is not registered as " + applicationId + ": " + claim.problem);
    application_ = std::move(claim.application);
    // The front end holds the registration, so the call never comes after it.
    application_->setOnActivate([this] {
      base::logInfo("another start of the application brought the window forward");
      if (host_) host_->present();
    });
    application_->setOnOpen([this](const std::vector<std::string>& links) {
      base::logInfo("another start of the application brought the window forward with a link");
      if (host_) host_->present();
      // Anyone on the session bus can send this: it is held to what the command line is held to.
      const auto checked = LinkArgument::checkHanded(links);
      if (!checked.url) {
        base::logWarning(checked.refusal);
        return;
      }
      ui::Application::shared().openURLFromApplication(*checked.url);
    });
    return false;
  }
  void showStartFailure(const std::string& reason) override {
    host::StartFailureWindow::show(WindowIdentity::kApplicationId, reason);
  }

 private:
  // From before the window opens to the run's end: a later start's request to come forward waits in the
  // loop until the window is there to answer it.
  std::unique_ptr<host::SessionApplication> application_;
  std::unique_ptr<host::WindowHost> host_;
};

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  settleEnvironment(args);
  installStopSignals();
  WindowFrontEnd frontEnd;
  return runProgram(args, std::cout, std::cerr, &frontEnd);
}
