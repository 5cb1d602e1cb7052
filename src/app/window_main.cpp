#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <filesystem>

#include "app/AppOptions.h"
#include "app/Program.h"
#include "platform/base/Log.h"
#include "platform/host/WindowHost.h"
#include "platform/store/CachesFolder.h"
#include "platform/store/DataFolder.h"
#include "platform/store/StoreFiles.h"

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

// The desktop window as the program's front end.
class WindowFrontEnd : public FrontEnd {
 public:
  bool open(const AppOptions& options, std::string& error) override {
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

 private:
  std::unique_ptr<host::WindowHost> host_;
};

}  // namespace

int main(int argc, char** argv) {
  installStopSignals();
  WindowFrontEnd frontEnd;
  return runProgram(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, &frontEnd);
}
