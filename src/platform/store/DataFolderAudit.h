#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace store {

// What the client's own entries of the data folder are, and whether they are still only the user's: the
// stores, the caches folder and the web engine's folders are found by name, never through a link, and
// nothing of the user's other things there (a home folder, a project) is changed.
class DataFolderAudit {
 public:
  // The photo album's folder when none is given. The album holds the user's own pictures, which the
  // client only reads, so it is expected in the data folder but never the client's to change.
  static constexpr const char* kPhotoAlbumFolderName = "Photos";
  // The start of the name of the folder the window's web engine copies its page guard into, when the
  // data folder holds it.
  static constexpr const char* kPageGuardFolderPrefix = "qinglan-webkit-guard-";
  // The web engine's runtime folder when the user's own (XDG_RUNTIME_DIR) cannot be used.
  static constexpr const char* kRuntimeFolderName = "qinglan-runtime";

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
    mode_t folderMode = 0;  // the data folder's permission bits after the repair
    // A shared data folder is used as it is: it is not the client's to narrow.
    bool isShared() const { return !holdsOnlyKnownEntries; }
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
