#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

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

  struct Made {
    std::filesystem::path path;  // the real folder, no link on the way
    std::string error;           // why there is none; empty when there is
    bool ok() const { return error.empty(); }
  };
  // Makes the folder, and any missing parents, owner-only when it is missing, and gives its real path; an
  // error when it is no folder or the user cannot enter or write it, when it is not the user's, when another
  // user can write in it (one holding only the client's own entries is narrowed to owner-only instead), or
  // when a folder above it is neither the user's nor root's or others can write in it without its sticky bit.
  // Everyone who uses the data folder takes that path, so a folder given as a link is resolved once and
  // the stores, the caches and the repair all act on the same folder.
  static Made make(const std::filesystem::path& dataDir);

  struct Repair {
    int narrowed = 0;  // the client's entries (the data folder itself among them) made owner-only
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
