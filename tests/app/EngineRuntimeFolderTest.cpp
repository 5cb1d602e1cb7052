/*
 * Checks which folder is chosen for the engine's sockets, each case being a row that describes a
 * small world on disk. The test builds the temporary folder, the user's own name inside it and the
 * runtime folder as the row says, and only then calls choose() and compares the kind, the reason
 * and the folder. The choice falls from the user's runtime folder to one of the user's own, then
 * to a fresh one beside it, then to none. The length of a path counts as much as its permissions,
 * because a socket address has room for a short path only.
 */
#include "app/EngineRuntimeFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace engine_runtime_folder {
namespace {

namespace fs = std::filesystem;

// What the runtime variable holds: unset becomes a null pointer, relative a plain word, and
// missing an absolute path that is never created. The other three are folders made for the test.
enum class Runtime { shortOwn, longOwn, unset, relative, openToOthers, missing };
// What already stands under the user's own name in the temporary folder before the choice is made.
enum class Own { missing, ownerOnly, groupReadable, openToOthers, link, file };
// Either a usable folder, a folder whose path is 100 bytes long, or a plain file where a folder is
// expected.
enum class Temporary { shortOne, tooLong, aFile };

struct RuntimeRow {
  // Becomes the end of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  Runtime runtime;
  Own own;
  Temporary temporary;
  EngineRuntimeFolder::Kind kind;
  const char* why;  // a part of why XDG_RUNTIME_DIR is not taken; "" for the user's
};

class EngineRuntimeFolderTable : public ::testing::TestWithParam<RuntimeRow> {
 protected:
  void SetUp() override {
    // The random number and the process id together keep runs at the same time out of each other's
    // folder.
    folder_ = fs::temp_directory_path() /
              ("qinglan-rt-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    // Set explicitly because the mode of a new folder depends on the umask.
    fs::permissions(folder_, fs::perms::owner_all);
  }
  void TearDown() override {
    // With an error code the removal does not throw, so a failed cleanup does not fail the test.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

// A path of `bytes` bytes under `base`.
fs::path ofLength(const fs::path& base, std::size_t bytes) {
  // One byte goes to the separator: a base of 30 bytes and a wanted length of 100 leave a name of
  // 69. The base must be at least two bytes shorter than `bytes`, as the subtraction is unsigned.
  const std::size_t room = bytes - base.native().size() - 1;
  return base / std::string(room, 'r');
}

// For example, with a runtime folder open to others and the own name a link to an open folder,
// both are passed over. A new folder named after the own one is then chosen, and the link stays.
TEST_P(EngineRuntimeFolderTable, TheEngineRunsWhereTheRowSays) {
  const RuntimeRow& c = GetParam();
  // On Linux a socket address holds 108 bytes. A folder of 100, a separator and "qinglan-" with
  // even one digit make 110, before any socket's name is added.
  const fs::path temporary = c.temporary == Temporary::tooLong ? ofLength(folder_, 100) : folder_ / "tmp";
  if (c.temporary == Temporary::aFile) {
    // Nothing can be created below a plain file, so neither an own folder nor a fresh one is
    // possible.
    std::ofstream(temporary) << "not a folder";
  } else {
    fs::create_directories(temporary);
  }
  // Must match the name that choose() builds, since the checks compare the chosen folder with it.
  const fs::path own = temporary / ("qinglan-" + std::to_string(::geteuid()));
  switch (c.own) {
    case Own::missing:
      break;
    case Own::ownerOnly:
    case Own::groupReadable:
    case Own::openToOthers:
      fs::create_directory(own);
      // Set after creation, as the umask would cut the open mode down. A folder the group can read
      // is still taken and is closed to 0700 by the choice, while one that everybody can write is
      // passed over for a fresh one.
      fs::permissions(own, c.own == Own::ownerOnly ? fs::perms::owner_all
                           : c.own == Own::groupReadable
                               ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
                               : fs::perms::all);
      break;
    case Own::link:
      fs::create_directory(folder_ / "elsewhere");
      // The user's own link, followed (the kernel's rule for links in a sticky folder allows it), to a
      // folder others can write.
      fs::permissions(folder_ / "elsewhere", fs::perms::all);
      fs::create_directory_symlink(folder_ / "elsewhere", own);
      break;
    case Own::file:
      std::ofstream(own) << "taken";
      break;
  }
  std::string runtime;
  switch (c.runtime) {
    case Runtime::shortOwn:
      runtime = (folder_ / "run").string();
      break;
    case Runtime::longOwn:
      // One byte more than a socket's path can take with the engine's names.
      runtime = ofLength(folder_, EngineRuntimeFolder::longestFolder() + 1).string();
      break;
    case Runtime::openToOthers:
      runtime = (folder_ / "shared").string();
      break;
    case Runtime::relative:
      runtime = "run";
      break;
    case Runtime::missing:
      runtime = (folder_ / "gone").string();
      break;
    case Runtime::unset:
      break;
  }
  // The relative and missing cases leave nothing on disk, so that the path itself is what gets
  // refused.
  if (c.runtime == Runtime::shortOwn || c.runtime == Runtime::longOwn || c.runtime == Runtime::openToOthers) {
    fs::create_directories(runtime);
    fs::permissions(runtime, c.runtime == Runtime::openToOthers ? fs::perms::all : fs::perms::owner_all);
  }

  // A null pointer is what getenv() gives for a variable that is not set.
  const auto choice =
      EngineRuntimeFolder::choose(c.runtime == Runtime::unset ? nullptr : runtime.c_str(), temporary);
  EXPECT_EQ(choice.kind, c.kind) << choice.why;
  // An empty part is found in every string, so for the user's folder this line proves nothing and
  // the reason is compared as a whole below.
  EXPECT_NE(choice.why.find(c.why), std::string::npos) << choice.why;
  switch (c.kind) {
    case EngineRuntimeFolder::Kind::users:
      EXPECT_EQ(choice.folder, fs::path(runtime));
      EXPECT_EQ(choice.why, "");
      break;
    case EngineRuntimeFolder::Kind::own:
      EXPECT_EQ(choice.folder, own);
      break;
    case EngineRuntimeFolder::Kind::fresh:
      EXPECT_EQ(choice.folder.parent_path(), temporary);
      // rfind() from position 0 tests for a beginning: the fresh name is the own name, a hyphen
      // and something more.
      EXPECT_EQ(choice.folder.filename().string().rfind(own.filename().string() + "-", 0), 0u)
          << choice.folder;
      // What took the name is left as it was.
      EXPECT_TRUE(fs::exists(fs::symlink_status(own)));
      break;
    case EngineRuntimeFolder::Kind::none:
      EXPECT_TRUE(choice.folder.empty());
      break;
  }
  // These are the kinds where choose() answers for the folder, whether it made it or found it.
  if (c.kind == EngineRuntimeFolder::Kind::own || c.kind == EngineRuntimeFolder::Kind::fresh) {
    struct stat st {};
    // lstat() does not follow a link, so a link in the folder's place would fail the next check.
    ASSERT_EQ(::lstat(choice.folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask includes the set-id and sticky bits, so none of those may be set either.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // The engine's longest socket path there fits in a socket address.
    EXPECT_LT(choice.folder.native().size() + EngineRuntimeFolder::kEngineSocketTail,
              sizeof(sockaddr_un::sun_path));
  }
}

using Kind = EngineRuntimeFolder::Kind;
// clang-format off
INSTANTIATE_TEST_SUITE_P(Rows, EngineRuntimeFolderTable, ::testing::Values(
    RuntimeRow{"UsersShortAndClosed",        Runtime::shortOwn,     Own::missing,       Temporary::shortOne, Kind::users, ""},
    RuntimeRow{"UsersTooLongForTheSockets",  Runtime::longOwn,      Own::missing,       Temporary::shortOne, Kind::own,   "would not fit in a socket address"},
    RuntimeRow{"Unset",                      Runtime::unset,        Own::missing,       Temporary::shortOne, Kind::own,   "is not set"},
    RuntimeRow{"Relative",                   Runtime::relative,     Own::missing,       Temporary::shortOne, Kind::own,   "is not an absolute path"},
    RuntimeRow{"OpenToOthers",               Runtime::openToOthers, Own::missing,       Temporary::shortOne, Kind::own,   "cannot be used"},
    RuntimeRow{"Missing",                    Runtime::missing,      Own::missing,       Temporary::shortOne, Kind::own,   "cannot be used"},
    RuntimeRow{"OwnFoundClosed",             Runtime::unset,        Own::ownerOnly,     Temporary::shortOne, Kind::own,   "is not set"},
    RuntimeRow{"OwnFoundGroupReadable",      Runtime::unset,        Own::groupReadable, Temporary::shortOne, Kind::own,   "is not set"},
    RuntimeRow{"OwnNameOpenToOthers",        Runtime::unset,        Own::openToOthers,  Temporary::shortOne, Kind::fresh, "cannot be used either"},
    RuntimeRow{"OwnNameALink",               Runtime::openToOthers, Own::link,          Temporary::shortOne, Kind::fresh, "cannot be used either"},
    RuntimeRow{"OwnNameAFile",               Runtime::unset,        Own::file,          Temporary::shortOne, Kind::fresh, "cannot be used either"},
    RuntimeRow{"TemporaryTooLong",           Runtime::unset,        Own::missing,       Temporary::tooLong,  Kind::none,  "would not fit in a socket address"},
    RuntimeRow{"TemporaryAFile",             Runtime::longOwn,      Own::missing,       Temporary::aFile,    Kind::none,  "nor can a folder of the user's own be made"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace engine_runtime_folder
