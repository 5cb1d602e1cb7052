#include "platform/host/web/WebKitLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/base/Log.h"
#include "platform/host/web/EngineSandbox.h"
#include "platform/host/web/UnavailableWebEngine.h"
#include "platform/host/web/WebKitModule.h"
#include "platform/store/CachesFolder.h"
#include "platform/ui/web/URLCache.h"
#include "platform/ui/web/WebView.h"

namespace host {

WebKitLoader::WebKitLoader(std::string modulePath, GtkOverlay* overlay, WebKitFolders folders)
    : modulePath_(modulePath.empty() ? defaultModulePath() : std::move(modulePath)),
      overlay_(overlay),
      folders_(std::move(folders)) {
  ui::WebView::setEngineFactory([this](ui::WebView& view) -> std::unique_ptr<ui::WebEngine> {
    const WebKitModule* module = load();
    if (module) return module->makeEngine(view);
    if (noSandbox_) return std::make_unique<UnavailableWebEngine>(view, *noSandbox_);
    return nullptr;
  });
  // Emptying the shared page cache empties the engine's too, in memory and on disk, as the phone's web
  // view shares its cache with the application.
  ui::URLCache::shared().setEngineCacheClearer([this] {
    if (module_) {
      module_->clearCaches();
    } else {
      clearAtLoad_ = true;
    }
  });
  // The engine's stores of earlier runs hold pages' data too: the engine is loaded to remove them.
  ui::WebView::setWebsiteDataClearer([this](std::function<void()> done) {
    const WebKitModule* module = load();
    if (module) {
      module->clearWebsiteData(std::move(done));
    } else {
      // No engine runs here that could hold its stores open: they go on disk.
      if (noSandbox_) store::CachesFolder::removeWebEngineStores();
      done();
    }
  });
}

WebKitLoader::~WebKitLoader() {
  ui::URLCache::shared().setEngineCacheClearer({});
  ui::WebView::setWebsiteDataClearer({});
  ui::WebView::setEngineFactory({});
  // WebKit cannot be unloaded; its pages leave the window.
  if (module_) module_->detach();
}

void WebKitLoader::placePages(const ScreenFit& fit) {
  if (module_) module_->place(fit);
}

std::string WebKitLoader::defaultModulePath() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  // Never a bare name: the loader would look for it along the library path the environment sets.
  return error ? std::string() : (self.parent_path() / "qinglan-webkit.so").string();
}

const WebKitModule* WebKitLoader::load() {
  if (module_ || failed_) return module_;
  // The engine ends the whole program at its first page where its sandbox cannot be made: never loaded
  // there, the pages say why and the window stays. Running pages without the sandbox is the person's
  // choice alone (the engine's own switch), never made here.
  if (const auto& sandbox = EngineSandbox::here(); !sandbox.canRun) {
    failed_ = true;
    noSandbox_ = sandbox.why;
    base::logError("web engine: its sandbox cannot be made here (" + sandbox.why +
                   "); pages are not shown. The engine runs its pages in new user namespaces: turn them on "
                   "(sysctl kernel.unprivileged_userns_clone=1 and user.max_user_namespaces above 0), and "
                   "run the client outside a plain chroot");
    return nullptr;
  }
  void* handle = modulePath_.empty() ? nullptr : ::dlopen(modulePath_.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = handle ? ::dlsym(handle, kWebKitModuleEntry) : nullptr;
  if (!entry) {
    failed_ = true;
    const char* why = modulePath_.empty() ? "this program's folder is unknown" : ::dlerror();
    base::logWarning("web engine: cannot load " + (modulePath_.empty() ? "its module" : modulePath_) + " (" +
                     (why ? why : "no entry") + "); pages run on the headless engine and show no picture");
    return nullptr;
  }
  module_ = reinterpret_cast<const WebKitModule* (*)()>(entry)();
  module_->prepare(overlay_, folders_);
  if (clearAtLoad_) module_->clearCaches();
  return module_;
}

}  // namespace host
