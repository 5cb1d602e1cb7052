/*
 * Holds the process-wide state of the engine's tests and switches the engine on and off around it.
 * The folders and the page window are function-local statics, made at first use and shared by
 * later tests. useEngineUnderTest builds the window once but a new loader each time;
 * leaveEngineUnderTest drops the loader and keeps the window, so the two can alternate.
 */
#include "WebKitEngineFixture.h"

#include <sys/stat.h>
#include <unistd.h>

namespace ui::testing {

EngineFolders& folders() {
  static EngineFolders shared;
  return shared;
}

// lstat does not follow a symbolic link, so a link put in a folder's place reports its own mode.
int modeOf(const std::filesystem::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

PageWindow& pageWindow() {
  static PageWindow shared;
  return shared;
}

std::filesystem::path builtGuard() {
  return std::filesystem::path(QINGLAN_WEBKIT_MODULE).parent_path() / "webkit-extensions" /
         "qinglan-webkit-guard.so";
}

std::set<std::string> guardCopies() {
  std::set<std::string> found;
  std::error_code error;
  // A failure to list ends the walk, while an entry whose link cannot be read is only skipped.
  for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
       !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code unreadable;
    const auto target = std::filesystem::read_symlink(it->path(), unreadable);
    if (!unreadable && target.filename().string().starts_with("qinglan-webkit-guard-"))
      found.insert(target.string());
  }
  return found;
}

// This program's web views are WebKit's, on a display.
bool useEngineUnderTest(std::string& why) {
  if (!host::WindowHost::connectDisplay(why)) {
    why += ": run the web engine's tests under xvfb-run";
    return false;
  }
  auto& shown = pageWindow();
  if (!shown.window) {
    const Size screen = Screen::main().bounds().size;
    shown.window = gtk_window_new();
    shown.overlay = gtk_overlay_new();
    GtkWidget* area = gtk_drawing_area_new();
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(area), static_cast<int>(screen.width));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), static_cast<int>(screen.height));
    gtk_overlay_set_child(GTK_OVERLAY(shown.overlay), area);
    gtk_window_set_child(GTK_WINDOW(shown.window), shown.overlay);
    gtk_window_present(GTK_WINDOW(shown.window));
  }
  host::pollGlibWithMainRunLoop();
  shown.loader = std::make_unique<host::WebKitLoader>(
      QINGLAN_WEBKIT_MODULE, GTK_OVERLAY(shown.overlay),
      host::WebKitFolders{folders().data().string(), folders().cache().string()});
  // Registered after the loader is set, because the callback dereferences it at each end of turn.
  shown.placing = base::RunLoop::main().observeEndOfTurn([] { pageWindow().loader->placePages(); });
  return true;
}

void leaveEngineUnderTest() {
  // The callback goes first: once the loader is reset, it would dereference null.
  pageWindow().placing.remove();
  pageWindow().loader.reset();
  host::stopPollingGlib();
}

}  // namespace ui::testing
