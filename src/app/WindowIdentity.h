#pragma once

#include <string>

// The name a window run registers on the session bus, so that a second start from the menu hands over to
// the window that is open rather than refuse at the data folder's lock. It is keyed on the data folder:
// the menu entry's id for the standard folder, and for any other (--data-dir) an id of that folder's own,
// so runs on different folders (tests side by side on one bus) never hand over to each other, while two
// starts on the same folder still do.
//
// clang-format off
//   run                                            || registers
//   window or web engine, no script                || applicationIdFor(its data folder)
//   window or web engine, playing a script         || nothing: a script's run never hands over its work
//   headless                                       || nothing
//   no session bus (DBUS_SESSION_BUS_ADDRESS=disabled:, none found) || nothing; the data folder's lock guards
// clang-format on
namespace WindowIdentity {

// The menu entry's id: its desktop file's name, its icon's and its windows' class.
inline constexpr const char* kApplicationId = "org.qinglan.Qinglan";

// kApplicationId when `dataDir` is `standardDataDir` (both taken as absolute paths, "." and ".." resolved
// as far as the folders exist); otherwise kApplicationId followed by ".DataFolder_" and sixteen hex digits
// of a hash of the folder's absolute path.
std::string applicationIdFor(const std::string& dataDir, const std::string& standardDataDir);

}  // namespace WindowIdentity
