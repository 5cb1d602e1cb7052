/*
 * Checks how the caches folder is located, measured, cleared and narrowed to owner-only access, on
 * real files in temporary folders. The data directory is process-wide state: the fixture sets it
 * before each test, the caches path follows from it, and setting it again is also what repairs
 * loose modes. A second temporary folder stands outside the data folder as a target for links, to
 * show that no operation reaches through them. Most tests build a small tree, run one operation,
 * and compare sizes, modes or surviving files.
 */
#include "platform/store/CachesFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/store/SettingsStore.h"
#include "support/Skip.h"

namespace {

namespace fs = std::filesystem;
using store::CachesFolder;
using storetest::expectRepaired;
using storetest::loosen;
using storetest::ModeCase;

// Makes the parent folders too, so tests can name nested paths directly. The stream is a temporary
// that closes at the end of its statement, so the full size is on disk before anything measures
// it.
void writeBytes(const fs::path& file, std::size_t count) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << std::string(count, 'x');
}

class CachesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { CachesFolder::setDataDirectory(data_.path()); }
  // An empty path unsets the process-wide directory, so no later test works on a temporary folder
  // that is already gone.
  void TearDown() override { CachesFolder::setDataDirectory({}); }

  storetest::TempDir data_;
  storetest::TempDir outside_;
};

TEST_F(CachesFolderTest, IsAFolderInsideTheDataFolderAndTheLastCachesFolderListed) {
  EXPECT_EQ(CachesFolder::path(), data_.path() / "Caches");
  EXPECT_EQ(CachesFolder::searchPathForCachesDirectories().back(), (data_.path() / "Caches").string());
  CachesFolder::setDataDirectory({});
  EXPECT_TRUE(CachesFolder::path().empty());
  EXPECT_TRUE(CachesFolder::searchPathForCachesDirectories().empty());
  EXPECT_EQ(CachesFolder::folderSizeAtPath(CachesFolder::path()), 0);
}

TEST_F(CachesFolderTest, SizeSumsEveryEntryOfTheWalkWithoutFollowingLinks) {
  const fs::path caches = CachesFolder::path();
  EXPECT_EQ(CachesFolder::folderSizeAtPath(caches), 0) << "missing folder";
  writeBytes(caches / "a.bin", 1'000'000);
  writeBytes(caches / "b.bin", 500'000);
  EXPECT_EQ(CachesFolder::folderSizeAtPath(caches), 1'500'000);

  writeBytes(caches / "images" / "c.bin", 250);
  writeBytes(outside_.path() / "big.bin", 3'000'000);
  fs::create_symlink(outside_.path() / "big.bin", caches / "link");
  fs::create_directory_symlink(outside_.path(), caches / "folder-link");
  // The walk also counts the entries for folders and links themselves. Their sizes differ between
  // file systems, so they are read here and added to the expected sum, not written as numbers.
  const std::int64_t folders = CachesFolder::fileSizeAtPath(caches / "images");
  const std::int64_t links =
      CachesFolder::fileSizeAtPath(caches / "link") + CachesFolder::fileSizeAtPath(caches / "folder-link");
  // The linked file alone has 3,000,000 bytes, so a total under 1000 shows that the links
  // themselves were measured and not their targets.
  EXPECT_LT(links, 1000);
  EXPECT_EQ(CachesFolder::folderSizeAtPath(caches), 1'500'000 + 250 + folders + links);
  EXPECT_EQ(CachesFolder::fileSizeAtPath(caches / "nothing"), 0);
  EXPECT_EQ(CachesFolder::folderSizeAtPath(caches / "a.bin"), 0) << "a file is no folder";
}

TEST_F(CachesFolderTest, ClearingEmptiesOnlyTheCachesFolder) {
  auto settings = store::SettingsStore::open(data_.path());
  // The settings file lies in the data folder beside the caches, so it would be lost if clearing
  // reached one level too high.
  settings->setString("Account", "kept");
  const fs::path caches = CachesFolder::path();
  writeBytes(caches / "a.bin", 10);
  writeBytes(caches / "images" / "deep" / "b.bin", 10);
  writeBytes(outside_.path() / "target.bin", 10);
  fs::create_directory_symlink(outside_.path(), caches / "folder-link");

  CachesFolder::clearFolder(caches);
  EXPECT_TRUE(fs::is_directory(caches));
  EXPECT_TRUE(fs::is_empty(caches));
  EXPECT_TRUE(fs::exists(outside_.path() / "target.bin")) << "a link is removed, not followed";
  EXPECT_TRUE(fs::exists(settings->path()));
  EXPECT_EQ(store::SettingsStore::open(data_.path())->string("Account"), "kept");
}

TEST_F(CachesFolderTest, AFolderThatIsALinkIsNeitherMeasuredNorCleared) {
  writeBytes(outside_.path() / "target.bin", 10);
  // This time the caches folder itself is the link, so the check has to cover the starting folder
  // and not just the entries found in it.
  fs::create_directory_symlink(outside_.path(), CachesFolder::path());
  EXPECT_EQ(CachesFolder::folderSizeAtPath(CachesFolder::path()), 0);
  CachesFolder::clearFolder(CachesFolder::path());
  EXPECT_TRUE(fs::exists(outside_.path() / "target.bin"));
}

// The album holds the user's own pictures, which the client only reads: they are the user's to share.
TEST_F(CachesFolderTest, SettingTheDataFolderMakesTheCachesOwnerOnlyAndLeavesTheAlbumAsTheUserSetIt) {
  const fs::path caches = data_.path() / "Caches";
  writeBytes(caches / "images" / "avatar", 10);
  writeBytes(caches / "images" / "voucher", 10);
  writeBytes(data_.path() / "Photos" / "p.jpg", 10);
  writeBytes(outside_.path() / "shared.bin", 10);
  fs::create_symlink(outside_.path() / "shared.bin", caches / "images" / "link");
  // Each row gives a path, the mode set before and the mode expected after. The first four rows
  // change and the two for the album do not, which gives the 4 in the warning; the link's target
  // is not counted either.
  const std::vector<ModeCase> entries = {
      {caches, 0755, 0700},
      {caches / "images", 0777, 0700},
      {caches / "images" / "avatar", 0644, 0600},
      {caches / "images" / "voucher", 0604, 0600},
      {data_.path() / "Photos", 0750, 0750},
      {data_.path() / "Photos" / "p.jpg", 0644, 0644},
  };
  loosen(entries);
  fs::permissions(outside_.path() / "shared.bin", static_cast<fs::perms>(0644));
  storetest::LogCapture log;

  CachesFolder::setDataDirectory(data_.path());
  expectRepaired(entries);
  EXPECT_EQ(storetest::entryModeOf(outside_.path() / "shared.bin"), 0644u) << "a link is not followed";
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("4 of the client's folders and files"), std::string::npos)
      << log.warnings()[0];

  CachesFolder::setDataDirectory(data_.path());
  EXPECT_EQ(log.warnings().size(), 1u) << "nothing left to repair, nothing said";
}

// The web engine makes its files with the usual modes; its own folders, owner-only, keep them private,
// so only those folders are narrowed and no later start reports the engine's files again.
TEST_F(CachesFolderTest, TheWebEnginesFoldersAreMadeOwnerOnlyAndWhatTheyHoldIsLeftAsTheEngineMadeIt) {
  const fs::path engineData = data_.path() / "WebKit";
  const fs::path engineCache = data_.path() / "Caches" / "WebKit";
  writeBytes(engineData / "localstorage" / "db", 10);
  writeBytes(engineCache / "CacheStorage" / "Records" / "r1", 10);
  writeBytes(data_.path() / "Caches" / "images" / "avatar", 10);
  // Three of these rows change. The other two repairs in the count of 5 are "Caches" and "images",
  // which are not listed because writeBytes made them with whatever mode the umask left.
  const std::vector<ModeCase> entries = {
      {engineData, 0755, 0700},
      {engineData / "localstorage", 0755, 0755},
      {engineData / "localstorage" / "db", 0644, 0644},
      {engineCache, 0755, 0700},
      {engineCache / "CacheStorage", 0755, 0755},
      {engineCache / "CacheStorage" / "Records" / "r1", 0644, 0644},
      {data_.path() / "Caches" / "images" / "avatar", 0644, 0600},
  };
  loosen(entries);
  storetest::LogCapture log;

  CachesFolder::setDataDirectory(data_.path());
  expectRepaired(entries);
  // The two engine folders, "Caches" and "images" as made, and the avatar.
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("5 of the client's folders and files"), std::string::npos)
      << log.warnings()[0];

  CachesFolder::setDataDirectory(data_.path());
  EXPECT_EQ(log.warnings().size(), 1u) << "the engine's files are not reported at every start";
}

}  // namespace

namespace {

// The engine's folders are made again as soon as they go, so the measure skips their own sizes; a chain of
// folders without end is walked only to the depth bound every walk keeps.
TEST_F(CachesFolderTest, TheMeasureSkipsTheEnginesFoldersAndEndsAtTheDepthBound) {
  const fs::path caches = CachesFolder::path();
  const fs::path engine = caches / CachesFolder::kWebEngineFolderName;
  writeBytes(engine / "WebKitCache" / "Records" / "r1", 1000);
  writeBytes(caches / "a.bin", 500);
  // The 1000 bytes of "r1" and the 500 of "a.bin" make 1500, and these two files are the 2
  // entries. The engine's own folders add neither bytes nor entries, though the files in them
  // count.
  const auto measure = CachesFolder::measureFolder(caches, CachesFolder::kWebEngineFolderName);
  EXPECT_EQ(measure.bytes, 1500);
  EXPECT_EQ(measure.entries, 2u);
  EXPECT_TRUE(measure.complete);

  fs::path deepest = engine;
  // 200 nested folders go past the depth bound. The walk must stop there and say so through
  // `complete`, as its byte count then covers only what it reached.
  for (int level = 0; level < 200; ++level) deepest /= "d";
  fs::create_directories(deepest);
  writeBytes(deepest / "far.bin", 7000);
  const auto deep = CachesFolder::measureFolder(caches, CachesFolder::kWebEngineFolderName);
  EXPECT_FALSE(deep.complete);
  EXPECT_EQ(deep.bytes, 1500)
      << "the engine's folders count nothing, and the file past the bound is not reached";
}

// Sparse files may claim sizes near the largest a file system allows; their sum must not wrap to a
// negative size.
TEST(CachesFolderMeasure, SizesNearTheLargestFileSumWithoutOverflow) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const fs::path folder = fs::path("/dev/shm") / ("qinglan-sparse-" + std::to_string(::getpid()));
  std::error_code ec;
  fs::create_directories(folder, ec);
  // 2^62 + 2^61 is about 6.9e18 and fits a signed 64-bit integer, whose largest value is about
  // 9.2e18. Two such files sum to about 1.4e19, which does not fit, so the total has to stop at
  // the maximum.
  const std::uintmax_t huge = (std::uintmax_t{1} << 62) + (std::uintmax_t{1} << 61);
  bool made = !ec;
  for (const char* name : {"a.bin", "b.bin"}) {
    std::ofstream(folder / name).close();
    fs::resize_file(folder / name, huge, ec);
    // Each resize overwrites `ec`, so a failure on the first file is remembered here and not lost
    // when the second succeeds.
    made = made && !ec;
  }
  if (!made) {
    fs::remove_all(folder, ec);
    QINGLAN_SKIP_OR_FAIL_IN_CI(
        "no file system here takes a sparse file of 2^62 bytes (/dev/shm: " << ec.message() << ")");
  }
  EXPECT_EQ(CachesFolder::folderSizeAtPath(folder), std::numeric_limits<std::int64_t>::max());
  fs::remove_all(folder, ec);
}

}  // namespace
