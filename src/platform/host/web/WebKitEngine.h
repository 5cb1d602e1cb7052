#pragma once

// Inside the window host only: the toolkit's types are in this header.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/host/paint/ScreenFit.h"

namespace ui {
class WebEngine;
class WebView;
}  // namespace ui

namespace host {

// Where the engine keeps what it stores: cookies and local storage under the data folder, its cache
// under the caches folder that the settings' cache clearing empties. Both are handed over owner-only
// (the engine takes paths only); it makes one again, owner-only, when it is missing, and changes
// nothing of a folder it finds.
struct WebKitFolders {
  std::string data;
  std::string cache;
};

// Pages go into `overlay`, each a widget laid over the window's picture at its view's frame, and the
// engine keeps its stores in `folders`. A second call only moves the pages to a new overlay.
void prepareWebKitEngines(GtkOverlay* overlay, const WebKitFolders& folders);
// A WebKit page for `view`; prepareWebKitEngines first. It loads and shows nothing before its page
// process has reported the guard against addresses with a user or password for the page (again when the
// page moves into another process); a process that does not (the guard is missing, unloadable or of
// another build), or a navigation that finds the guard's copy gone, sends the view over to the headless
// engine, with a warning said once, and views made after that get nothing: they are headless.
std::unique_ptr<ui::WebEngine> makeWebKitEngine(ui::WebView& view);
// Empties the engine's memory and disk caches (nothing before prepareWebKitEngines).
void clearWebKitCaches();
// Removes every website data the engine keeps, in memory and on disk: cookies, local storage, databases,
// service workers and caches. `done` runs on the main loop once the engine is done (at once before
// prepareWebKitEngines, which has nothing to remove).
void clearWebKitWebsiteData(std::function<void()> done);
// Takes the live pages off the window, which is going.
void detachWebKitPages();
// Moves, clips, shows or hides every live page to match its web view as laid out now on the screen
// where `fit` puts it in the overlay, its content zoomed to the screen's scale, and shows the page's
// last picture in its place where something of the platform's (an alert, the keyboard, a screen
// presented over it) covers it. Called once a frame and when the window changes size.
void placeWebKitPages(const ScreenFit& fit);

}  // namespace host
