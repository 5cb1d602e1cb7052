#include "platform/net/CachesClearing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/store/CachesFolder.h"

namespace {

namespace fs = std::filesystem;

// The smallest PNG there is: one transparent pixel.
const std::string kPng(
    "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0\x1f\x15\xc4\x89\0\0\0\rIDATx\x9c"
    "c\xf8\x0f\0\0\x01\x01\0\x05\x18\xd8N\0\0\0\0IEND\xae\x42`\x82",
    67);

TEST(CachesClearing, EmptiesTheCachesFolderAndTheImageCachesDiskStore) {
  base::RunLoop::main().reset();
  const fs::path data =
      fs::temp_directory_path() /
      ("qinglan-caches-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
  fs::create_directories(data);
  std::ofstream(data / "settings.sqlite") << "kept";
  store::CachesFolder::setDataDirectory(data);
  net::ImageCache::resetSharedImageCache();
  auto& images = net::ImageCache::sharedImageCache();
  images.setDirectory((store::CachesFolder::path() / "images").string());
  ASSERT_TRUE(images.storeImage("http://127.0.0.1/a.png", kPng));
  const fs::path picture = images.pathForAddress("http://127.0.0.1/a.png");
  ASSERT_TRUE(base::RunLoop::main().runUntil([&] { return fs::exists(picture); }, 5.0));
  std::ofstream(store::CachesFolder::path() / "other.bin") << "cached";

  net::clearCachesFolderAndImageDisk();
  ASSERT_TRUE(base::RunLoop::main().runUntilIdle(5.0));
  EXPECT_TRUE(fs::is_empty(store::CachesFolder::path()));
  EXPECT_TRUE(fs::exists(data / "settings.sqlite"));

  net::ImageCache::resetSharedImageCache();
  store::CachesFolder::setDataDirectory({});
  std::error_code ignored;
  fs::remove_all(data, ignored);
  base::RunLoop::main().reset();
}

}  // namespace
