#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct AppOptions;

// What shows the application to a person: the desktop window. The headless program has none; the
// program that links the window gives one to runProgram.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Opens once the application has launched; false with one line in `error` when it cannot.
  virtual bool open(const AppOptions& options, std::string& error) = 0;
  // Called when the person closes the window.
  virtual void setOnClose(std::function<void()> onClose) = 0;
  // The picture presented last, as a PNG.
  virtual bool writeFrame(const std::string& path) = 0;
  // The window's own handlers, as the window manager and its title bar drive them.
  virtual void requestClose() = 0;
  virtual void setMinimized(bool minimized) = 0;
  // Text the desktop's input method commits.
  virtual void commitInputMethodText(const std::string& text) = 0;
  // Text the desktop's input method composes before it commits (empty: none).
  virtual void showInputMethodPreedit(const std::string& text) = 0;
  // Text another application copies onto the desktop's clipboard.
  virtual void setClipboardText(const std::string& text) = 0;
  // Ends what it started on the main loop, before the application's screens go.
  virtual void close() = 0;
  // Registers the run under `applicationId` on the session bus; true when another run had it and came
  // forward at this one's asking, with `link` (checked already; empty: none) to open, and this one is to
  // end. Without a bus (or a front end that has none) the run goes on, and the data folder's lock is the
  // guard.
  virtual bool handOverTo(const std::string& applicationId, const std::string& link) {
    (void)applicationId;
    (void)link;
    return false;
  }
  // Shows why the start cannot go on (the line written to the terminal) in a window of its own until the
  // person closes it; nothing where there is no display.
  virtual void showStartFailure(const std::string& reason) { (void)reason; }
};

// The `qinglan` program: reads its options and settings, opens the stores in the data folder, launches
// the application on the main loop and either plays a script (headless, the normal case here) or runs
// until it is interrupted. Returns the exit code: 0, 1 when the script failed, 2 when the options,
// settings or script are wrong (one line on `err` says what; a person's window run shows it in a window
// too, see AppOptions::showsStartFailureInWindow). A window run that another run of its data folder
// took over (FrontEnd::handOverTo) returns 0 at once.
// With "--window" or "--web-engine webkit" it needs `frontEnd` (the window program's); the launcher
// starts the window program for those runs (see ProgramChoice.h).
int runProgram(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               FrontEnd* frontEnd = nullptr);

// SIGINT and SIGTERM end the program from its first moment, whatever it is doing. While the program
// runs until stopped, the main loop reads them as a request to stop cleanly (which has 10 seconds; a
// second signal ends it at once); at every other moment (the start, a script run, the end) they end it
// at once, as they end any program. The first thing main does.
void installStopSignals();

// Makes the application's own screens available to the frame (again after a test reset them).
void registerScreens();
