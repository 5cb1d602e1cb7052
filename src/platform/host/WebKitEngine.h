#pragma once

// Inside the window host only: the toolkit's types are in this header.
#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace ui {
class WebEngine;
class WebView;
}  // namespace ui

namespace host {

// Where the engine keeps what it stores: cookies and local storage under the data folder, its cache
// under the caches folder that the settings' cache clearing empties. Both owner-only.
struct WebKitFolders {
  std::string data;
  std::string cache;
};

// From now on every ui::WebView runs on WebKitGTK, its page a widget laid over the window's picture in
// `overlay` at the view's frame (`logicalScale` toolkit pixels a point): the three calls below.
void installWebKitEngines(GtkOverlay* overlay, double logicalScale, const WebKitFolders& folders);
// Where pages go and what the engine keeps; a second call only moves the pages to a new overlay.
void prepareWebKitEngines(GtkOverlay* overlay, double logicalScale, const WebKitFolders& folders);
// A WebKit page for `view`; prepareWebKitEngines first.
std::unique_ptr<ui::WebEngine> makeWebKitEngine(ui::WebView& view);
// Empties the engine's memory and disk caches (nothing before prepareWebKitEngines).
void clearWebKitCaches();
// Web views made after this run headless again; live pages are taken off the window.
void uninstallWebKitEngines();
// Moves, clips, shows or hides every live page to match its web view as laid out now, and shows the
// page's last picture in its place where something of the platform's (an alert, the keyboard, a
// screen presented over it) covers it. Called once a frame.
void placeWebKitPages();

}  // namespace host
