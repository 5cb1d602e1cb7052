#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/store/StoreFiles.h"

namespace store {

// The application's data folder: the stores, the caches folder and the web engine's folder. Only its user
// (and root) may be able to change what it holds: SQLite and the web engine open their files by path, so
// another user able to rename or add entries there could swap one between any check and that open. It may
// hold the user's other things (a home folder, a project): the client changes nothing there but what it made
// itself, found by name.
class DataFolder {
 public:
  // The photo album's folder when none is given. The album holds the user's own pictures, which the
  // client only reads, so it is expected in the data folder but never the client's to change.
  static constexpr const char* kPhotoAlbumFolderName = "Photos";
  // The start of the name of the folder the window's web engine copies its page guard into, when the
  // data folder holds it.
  static constexpr const char* kPageGuardFolderPrefix = "qinglan-webkit-guard-";

  struct Made {
    std::filesystem::path path;  // the real folder, no link on the way
    std::string error;           // why there is none; empty when there is
    Fd folder{-1};               // the folder as checked, open for reading
    bool ok() const { return error.empty(); }
  };
  // The folder `dataDir` as given, checked part by part from the root (a relative path from the current
  // folder) and opened without ever following a link the check has not allowed, with any missing parts made
  // owner-only after the parts above them passed; its real path. A link is followed only when it is the
  // user's or root's and the folder holding it is closed to others' writing, or when it is the user's own
  // (as the kernel's protected links rule allows in a sticky folder); a folder on the way must be the user's
  // or root's and, when others can write it, sticky. An error, and nothing made, when it is no folder, the
  // user cannot enter or write it, it is not the user's, or another user (group or world) can write in it:
  // what they put there meanwhile cannot be known, so it is never narrowed; the error tells the `chmod`
  // that mends it.
  static Made make(const std::filesystem::path& dataDir);
  // The same check of an existing folder, making nothing; with `ownerOnly` the folder must also be closed to
  // group and others altogether (a runtime folder).
  static Made openExisting(const std::filesystem::path& dir, bool ownerOnly);

  // Keeps the checked data folder open for the run. Everything that opens the client's files later goes
  // through heldPath(), so a folder moved away during the run is followed and never made again by name.
  static void hold(Made& made);
  // "/proc/<pid>/fd/<n>/…" of the held folder, which this process, SQLite and the web engine's processes all
  // open as the held folder, wherever it moved; empty while none is held.
  static std::filesystem::path heldPath();
  // `path` as told to a person: the held folder's part given as its real path at start.
  static std::string shown(const std::filesystem::path& path);
  // The other way: a path inside the held folder's real path at start given through the held folder, so
  // what is made there goes where the folder is now; any other path as it is.
  static std::filesystem::path throughHeld(const std::filesystem::path& path);

  // Checks the client's own folders of the held data folder (or `dataDir`) before the engine or a store
  // uses them: the engine's folder (cookies, storage) must hold no link and no entry of another user, or
  // the start is refused with the error; a caches folder that does is set aside whole (renamed, with
  // nothing in it changed) and a new one made, since the caches hold nothing the client cannot fetch again.
  struct OwnFolders {
    std::string error;
    std::string setAside;  // the name the caches folder was set aside under; empty when it was not
    bool ok() const { return error.empty(); }
  };
  static OwnFolders checkOwnFolders(const std::filesystem::path& dataDir);

  struct Repair {
    int narrowed = 0;  // the client's entries (the data folder itself among them) made owner-only
    // The client's entries left open because narrowing them would take their set-group-ID bit off.
    int keptForGroupBit = 0;
    // Whether the data folder holds nothing but the client's entries and the photo album; one entry
    // that is not, when there is one.
    bool holdsOnlyKnownEntries = true;
    std::string foreignEntry;
    bool isOwnedByUser = true;  // whether the data folder belongs to the running user
    mode_t folderMode = 0;      // the data folder's permission bits after the repair
    // A shared data folder is used as it is: it is not the client's to narrow.
    bool isShared() const { return !holdsOnlyKnownEntries || !isOwnedByUser; }
  };
  // Takes group and others' access away from the client's own entries of the data folder: its store
  // files and their damaged copies, the caches folder and what lies in it, the web engine's folders
  // (the folders only: what the engine keeps inside is left as it made it, out of reach behind them),
  // and the data folder itself when it holds nothing else. Entries are found by name and never through
  // a link; an entry of another user, and anything not named, is neither changed nor entered. Set-group-ID
  // and sticky bits stay. The walk of the caches folder is bounded in depth and in entries. The cached
  // pictures hold the user's avatar and redemption codes, which nobody else on the machine may read.
  static Repair secure(const std::filesystem::path& dataDir);

  // The first of the client's own entries of the data folder that another user made: a store, its
  // companions or key, the caches folder, the pictures' or the engine's folder in it, the engine's folder.
  // "PATH belongs to another user (uid N)"; empty when there is none. Such an entry is never read,
  // written or narrowed, and the credentials are never sealed under a key the user did not make.
  static std::string entryOfAnotherUser(const std::filesystem::path& dataDir);

  // Whether `name`, an entry of the data folder, is one the client makes there itself or the photo album.
  static bool isKnownEntry(std::string_view name);
};

}  // namespace store
