#include "platform/net/CachesClearing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/net/LoopbackServer.h"
#include "platform/store/CachesFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kWait = 60.0;

// The smallest PNG there is: one transparent pixel.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\x0f\0\0\x01\x01\0\x05\x18\xd8N\0\0\0\0IEND\xae\x42`\x82",
    67);

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path freshFolder(const char* what) {
  const fs::path folder =
      fs::temp_directory_path() / (std::string("qinglan-") + what + "-" +
                                   std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  return folder;
}

// A data folder set up as the program sets it: the caches folder and the shared image cache within it.
class CachesClearingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::RunLoop::main().reset();
    server_.server().Get("/a.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(kPng, "image/png");
    });
  }
  void TearDown() override {
    net::ImageCache::resetSharedImageCache();
    store::CachesFolder::setDataDirectory({});
    base::RunLoop::main().runUntilIdle(kWait);
    base::RunLoop::main().reset();
    std::error_code ignored;
    fs::remove_all(data_, ignored);
    fs::remove_all(users_, ignored);
  }

  net::ImageCache& launch() {
    store::CachesFolder::setDataDirectory(data_);
    net::ImageCache::resetSharedImageCache();
    auto& images = net::ImageCache::sharedImageCache();
    images.setDirectory(data_,
                        fs::path(store::CachesFolder::kFolderName) / store::CachesFolder::kImagesFolderName);
    return images;
  }

  // Loads a picture from the network and lets its write to disk (if any) happen.
  void loadPicture(net::ImageCache& images) {
    bool done = false;
    auto load = images.load(server_.address() + "/a.png", [&](const net::ImageLoadResult& result) {
      EXPECT_TRUE(result.ok());
      done = true;
    });
    ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return done; }, kWait)) << "the picture never came";
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle(kWait));
  }

  // The user's own files in a folder of theirs, by path.
  std::map<fs::path, std::string> plantUsersFiles(const fs::path& folder) {
    std::map<fs::path, std::string> files;
    for (const char* name : {"photo.png", "notes.txt", "deep/letter.txt"}) {
      fs::create_directories((folder / name).parent_path());
      std::ofstream(folder / name, std::ios::binary) << "the user's own " << name;
      files[folder / name] = readFile(folder / name);
    }
    return files;
  }

  void expectUnchanged(const std::map<fs::path, std::string>& files, const fs::path& folder,
                       std::size_t count) {
    for (const auto& [file, bytes] : files) EXPECT_EQ(readFile(file), bytes) << file;
    std::size_t entries = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      if (it->is_regular_file()) ++entries;
    }
    EXPECT_EQ(entries, count) << "nothing was added to " << folder;
  }

  LoopbackServer server_;
  fs::path data_ = freshFolder("data");
  fs::path users_ = freshFolder("users");
};

TEST_F(CachesClearingTest, EmptiesTheCachesFolderAndTheImageCachesDiskStore) {
  std::ofstream(data_ / "settings.sqlite") << "kept";
  auto& images = launch();
  loadPicture(images);
  const fs::path picture = images.pathForAddress(server_.address() + "/a.png");
  EXPECT_EQ(readFile(picture), kPng);
  std::ofstream(store::CachesFolder::path() / "other.bin") << "cached";
  fs::create_directories(store::CachesFolder::path() / "deep" / "deeper");

  std::optional<net::CachesLeft> left;
  net::clearCachesFolderAndImageDisk([&](const net::CachesLeft& l) { left = l; });
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(kWait));
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->isEmpty());
  EXPECT_TRUE(fs::is_empty(store::CachesFolder::path()));
  EXPECT_TRUE(fs::exists(data_ / "settings.sqlite"));
}

// One links a cache to another disk: what the link leads to is the user's, never the client's to clear.
TEST_F(CachesClearingTest, NothingIsWrittenMeasuredOrDeletedThroughALinkedCachesOrImagesFolder) {
  struct Case {
    const char* linked;       // the entry of the data folder that is a link to the user's folder
    const char* usersImages;  // where the client's pictures would be in the user's folder
    bool inCaches;            // a link inside the caches folder is cleared as itself
  } cases[] = {{"Caches", "images", false}, {"Caches/images", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.linked);
    TearDown();
    SetUp();
    data_ = freshFolder("data");
    users_ = freshFolder("users");
    const auto files = plantUsersFiles(users_ / c.usersImages);
    fs::create_directories((data_ / c.linked).parent_path());
    fs::create_directory_symlink(users_, data_ / c.linked);

    std::vector<std::string> warnings;
    base::setLogSink([&](base::LogLevel, std::string_view line) {
      if (line.starts_with("image cache:")) warnings.emplace_back(line);
    });
    auto& images = launch();
    loadPicture(images);
    images.clearMemory();
    loadPicture(images);
    base::setLogSink({});
    ASSERT_EQ(warnings.size(), 1u) << "said once";
    EXPECT_NE(warnings[0].find((data_ / c.linked).string() + " is a link"), std::string::npos) << warnings[0];
    const auto linkSize = static_cast<std::int64_t>(users_.string().size());
    EXPECT_EQ(store::CachesFolder::folderSizeAtPath(store::CachesFolder::path()), c.inCaches ? linkSize : 0)
        << "a link counts as itself";
    net::clearCachesFolderAndImageDisk({});
    ASSERT_TRUE(base::RunLoop::main().runUntilIdle(kWait));

    expectUnchanged(files, users_, files.size());
    EXPECT_EQ(fs::is_symlink(data_ / c.linked), !c.inCaches);
  }
}

// A cache of many files goes over several turns of the loop, each bounded, and "done" comes only once every
// entry was reached; what the client may not remove is then said, never taken for done.
TEST_F(CachesClearingTest, ALargeCacheGoesInBoundedStepsAndWhatCannotGoIsSaid) {
  launch();
  const fs::path caches = store::CachesFolder::path();
  for (int folder = 0; folder < 10; ++folder) {
    const fs::path inner = caches / "pages" / std::to_string(folder);
    fs::create_directories(inner);
    for (int file = 0; file < 120; ++file) std::ofstream(inner / std::to_string(file)) << "cached";
  }
  net::setCachesClearingStepEntriesForTesting(100);
  std::optional<net::CachesLeft> left;
  net::clearCachesFolderAndImageDisk([&](const net::CachesLeft& l) { left = l; });
  // The first step runs at once and visits at most 100 entries; the rest wait for later turns of the loop.
  EXPECT_FALSE(left);
  std::size_t files = 0;
  for (auto it = fs::recursive_directory_iterator(caches); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_regular_file()) ++files;
  }
  EXPECT_GE(files, 1100u);
  EXPECT_LT(files, 1200u);
  int turns = 0;
  while (!left && turns < 1000) {
    base::RunLoop::main().runOnce(0.0);
    ++turns;
  }
  net::setCachesClearingStepEntriesForTesting(0);
  ASSERT_TRUE(left);
  EXPECT_GE(turns, 5) << "1,200 files and their folders take a dozen steps of 100";
  EXPECT_TRUE(left->isEmpty());
  EXPECT_TRUE(fs::is_empty(caches));

  // Folders nested past the walks' depth bound cannot be removed: what is left is counted.
  fs::path deepest = caches;
  for (int level = 0; level < 30; ++level) deepest /= "d";
  fs::create_directories(deepest);
  std::ofstream(deepest / "far.bin") << std::string(3000, 'x');
  left.reset();
  net::clearCachesFolderAndImageDisk([&](const net::CachesLeft& l) { left = l; });
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(kWait));
  ASSERT_TRUE(left);
  EXPECT_FALSE(left->isEmpty());
  EXPECT_GT(left->bytes, 0);
}

}  // namespace
