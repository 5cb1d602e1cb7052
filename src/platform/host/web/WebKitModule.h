#pragma once

// Inside the window host only: the toolkit's types are in this header (WebKit's are not).
#include <gtk/gtk.h>

#include <functional>
#include <memory>

#include "platform/host/web/WebKitEngine.h"

namespace host {

// The web engine as a module of its own, which the window loads when the first page is made: linking
// WebKit into the window program would load and relocate it at every start, pages or not.
struct WebKitModule {
  void (*prepare)(GtkOverlay* overlay, const WebKitFolders& folders);
  void (*detach)();
  void (*place)(const ScreenFit& fit);
  std::unique_ptr<ui::WebEngine> (*makeEngine)(ui::WebView& view);
  void (*clearCaches)();
  void (*clearWebsiteData)(std::function<void()> done);
};

// The module's one exported name.
inline constexpr const char* kWebKitModuleEntry = "qinglan_webkit_module";

}  // namespace host
