#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/web/URLRequest.h"

// The options of the `qinglan` program, besides "--settings FILE", which the build settings read
// themselves (base::BuildSettings::resolve).
struct AppOptions {
  static constexpr const char* kUsage =
      "usage: qinglan [--help] [--version] [--settings FILE] [--data-dir DIR] [--photos DIR] [--screen WxH] "
      "[--script FILE] [--shots DIR] [--window [--scale N] [--control]] [--web-engine headless|webkit] "
      "[zuvodozude:LINK]";
  // The smallest screen the layouts are drawn for, in points.
  static constexpr double kMinimumWidth = 240;
  static constexpr double kMinimumHeight = 320;
  static constexpr double kSmallestScale = 1;
  static constexpr double kLargestScale = 4;

  std::string dataDir;  // where the stores and the image cache live
  // The data folder as the program holds it open at start ("/proc/<pid>/fd/<n>"): the stores, the caches
  // and the web engine open through it, so a folder moved away meanwhile is never made again by name.
  std::string heldDataDir;
  ui::Size screen{320, 568};
  std::string scriptPath;  // empty: run until interrupted
  std::string shotsDir;    // where `shot` writes; empty: the current folder
  bool help = false;       // "--help" or "-h": print the usage and stop
  std::string photosDir;   // the photo album's folder; empty: "Photos" in the data folder
  bool window = false;     // "--window": a desktop window shows the screen and takes the pointer and keys
  // "--version": print the version and stop.
  bool version = false;
  // "--settings FILE" was given (the build settings read the file itself).
  bool settingsGiven = false;
  // "--scale N": the window's pixels per point at its opening, 1 to 4, fractions too (1.5); 0: the
  // largest that fits the monitor.
  double scale = 0;
  bool control = false;  // "--control": script commands from standard input, answered on the output
  // "--web-engine headless|webkit"; empty: WebKit in the window, the headless engine otherwise.
  std::string webEngine;
  // A link of the application's scheme, opened once the application is up as another application's link
  // is (the desktop's menu entry hands one over), read once here; none: none.
  std::optional<ui::URL> link;
  // One line for each link given that is not opened, and why: the run goes on without it.
  std::vector<std::string> refusedLinks;

  // Whether web views show real pages on WebKit, which needs the window (and so a display).
  bool usesWebKit() const { return webEngine == "webkit" || (window && webEngine.empty()); }
  // Whether the program that opens windows and web engines must run it.
  bool needsDisplay() const { return window || usesWebKit(); }
  // Whether the run registers its window on the session bus (see WindowIdentity.h), so a later start
  // hands over to it: a script's run plays its own work and never hands it over or takes another's.
  bool claimsApplicationId() const { return needsDisplay() && scriptPath.empty(); }
  // Whether a start that cannot go on also says why in a window: a person started it, perhaps from the
  // menu, with no terminal to read. A script or a program on the control channel reads the line.
  bool showsStartFailureInWindow() const { return claimsApplicationId() && !control; }

  // The path every store and cache opens the data folder by: the held one once there is one.
  const std::string& dataPath() const { return heldDataDir.empty() ? dataDir : heldDataDir; }

  // The photo album's folder in force.
  std::string photoAlbumDir() const;

  struct Result;

  // `args` without the program's name. Each option takes "--name value" or "--name=value".
  // `defaultDataDir` is used when no "--data-dir" is given.
  static Result parse(const std::vector<std::string>& args, const std::string& defaultDataDir);

  // $XDG_DATA_HOME/qinglan when it is an absolute path (a relative one is ignored, as the XDG base
  // folders' rules say), else $HOME/.local/share/qinglan, else ".qinglan".
  static std::string standardDataDir(const char* xdgDataHome, const char* home);
};

struct AppOptions::Result {
  std::optional<AppOptions> options;
  std::string error;  // one line, naming the option that is wrong
  bool ok() const { return options.has_value(); }
};
