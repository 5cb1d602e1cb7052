#pragma once

#include <functional>
#include <memory>
#include <string>

namespace host {

class InputRouter;

// The desktop window that is the phone's screen: it presents the same picture the painter writes to
// PNG, redrawn at most once per display frame and only where the views marked a change, and turns
// the pointer, the wheel, keys and input-method text into touches and typing. It takes any size: the
// screen is painted at the scale that fits, between black bars where the shapes differ. Closing it,
// minimising and restoring it and its focus are the application's life-cycle events. Toolkit types stay
// inside.
class WindowHost {
 public:
  struct Options {
    // Device pixels per point the window opens at; 0 takes the largest quarter step from 1 (times the
    // monitor's own scale factor) at which it fits the monitor's free area.
    double scale = 0;
    std::string title = "青岚贷";
    // The application's name on the desktop: its windows' class and icon, by which the desktop ties them
    // to the installed menu entry.
    std::string applicationId = "org.qinglan.Qinglan";
    // Web views show real pages on WebKit, loaded from `webKitModule` (empty: the module beside the
    // program) when the first page is made; its stores go in these owner-only folders.
    bool webkit = true;
    std::string webKitModule;
    std::string webDataDir;
    std::string webCacheDir;
    // For tests: each frame painted only where the views marked a change is compared with the whole
    // screen painted anew, and a difference counted (damageMisses()), so a change a view did not mark
    // fails a test instead of staying on screen.
    bool checkDamage = false;
  };

  // Sets what the toolkit reads of the environment (its renderer where there is no GPU, its own
  // accessibility off): in main, before any thread. connectDisplay calls it too, for programs that
  // did not (a second call changes nothing).
  static void settleEnvironment();
  // Connects to the display (DISPLAY or WAYLAND_DISPLAY); false with a sentence in `error` when there
  // is none. Loads the toolkit, so headless runs never call it.
  static bool connectDisplay(std::string& error);

  // Opens the window over the shared application's screen, polling the toolkit from the main run loop.
  static std::unique_ptr<WindowHost> open(const Options& options, std::string& error);
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Called when the person closes the window.
  void setOnClose(std::function<void()> onClose);
  // Brings the window forward (raised, restored when minimised, given the focus), as a second start of the
  // application asks.
  void present();
  // The picture that holds everything done so far, as a PNG: the last one presented when nothing changed
  // since, else the next (a minimised window draws none, and its last picture is written); false when
  // there is none or it cannot be written.
  bool writeFramePNG(const std::string& path) const;
  // What the toolkit shows of the screen now, as it put it together for the display (the area's last
  // whole picture with what differs since drawn over it), as a PNG; false when nothing is shown yet.
  bool writeShownPNG(const std::string& path) const;
  // Device pixels per point of the screen as the window's size has it now.
  double scale() const;
  int framesPresented() const;
  // Paints the toolkit's frame clock finished (its after-paint: the frame drawn and sent to the display),
  // to time a key to the screen as GTK's own widgets are timed.
  int paintsFinished() const;
  // Whether the screen reader's stand-ins are there (an assistive technology is on).
  bool readerBridgeActive() const;
  // The pixels drawn for the last frame that drew only what changed (0 when it drew the window whole).
  long pixelsDrawnLastFrame() const;
  // Whether the toolkit draws the window with cairo (not GL).
  bool drawsWithCairo() const;
  // The bytes of shared memory held for the toolkit's uploads (0 when none is held).
  std::size_t uploadMemoryHeld() const;

  // The host's own entries into its window handlers, for the control channel and tests on displays
  // without a window manager: a close request as the title bar's button sends it, and the minimised
  // state as the window manager reports it.
  void requestClose();
  void setMinimized(bool minimized);
  // Text the input method commits (pinyin turned into characters), through its own signal.
  void commitInputMethodText(const std::string& text);
  // Text the input method composes before it commits (empty: none), as its preedit signal brings it.
  void showInputMethodPreedit(const std::string& text);
  // Puts text on the desktop's clipboard, as another application's copy does.
  void setClipboardText(const std::string& text);
  // What the input method was told of the input being edited, read back from its context: the
  // toolkit's input purpose and hints, as its enumerations number them.
  struct InputMethodSettings {
    int purpose = 0;
    int hints = 0;
    // Where the caret stands, in the window's pixels: what its candidates open beside.
    int caretX = 0, caretY = 0, caretWidth = 0, caretHeight = 0;
  };
  InputMethodSettings inputMethodSettings() const;

  // The pointer and keys as the window's handlers feed them, and the frame they then ask for: for
  // measuring the way from input to a presented frame.
  InputRouter& input();
  void inputArrived();
  // With Options::checkDamage, the frames whose partial repaint differed from a whole one.
  int damageMisses() const;

 private:
  struct Impl;
  explicit WindowHost(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace host
