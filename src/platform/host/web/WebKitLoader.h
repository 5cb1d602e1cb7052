#pragma once

// Inside the window host only: the toolkit's types are in this header.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/host/web/WebKitEngine.h"

namespace host {

struct WebKitModule;

// Makes every ui::WebView run on WebKit, loading the engine's module when the first page is made. A
// module that cannot be loaded is said once; pages then run on the headless engine.
class WebKitLoader {
 public:
  // `modulePath` empty: the module beside the running program.
  WebKitLoader(std::string modulePath, GtkOverlay* overlay, WebKitFolders folders);
  ~WebKitLoader();
  WebKitLoader(const WebKitLoader&) = delete;
  WebKitLoader& operator=(const WebKitLoader&) = delete;

  // Lays the live pages over their views, on the screen where `fit` puts it; nothing before the first
  // page.
  void placePages(const ScreenFit& fit = ScreenFit());
  bool loaded() const { return module_ != nullptr; }

  // Where the module is looked for when no path is given: beside the running program; empty when its
  // folder cannot be known.
  static std::string defaultModulePath();

 private:
  const WebKitModule* load();

  std::string modulePath_;
  GtkOverlay* overlay_;
  WebKitFolders folders_;
  const WebKitModule* module_ = nullptr;
  bool failed_ = false;
  // Why the engine's sandbox cannot be made here, when it cannot: pages say so in their place.
  std::optional<std::string> noSandbox_;
  // The page cache was emptied before the engine ran: its disk cache of earlier runs goes at load.
  bool clearAtLoad_ = false;
};

}  // namespace host
