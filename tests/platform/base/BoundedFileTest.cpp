#include "platform/base/BoundedFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

namespace base {
namespace {

class BoundedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "boundedXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(BoundedFileTest, ReadsARegularFileUpToTheBoundAndThroughALink) {
  const std::string ten = write("ten", "0123456789");
  std::filesystem::create_symlink(ten, dir_ / "link");
  struct Case {
    std::string path;
    std::size_t bound;
    bool ok;
    std::string problem;
  } cases[] = {
      {ten, 10, true, ""},
      {(dir_ / "link").string(), 10, true, ""},
      {ten, 9, false, "larger than 9 bytes"},
      {write("empty", ""), 0, true, ""},
  };
  for (const auto& c : cases) {
    const auto file = readBoundedFile(c.path, c.bound);
    EXPECT_EQ(file.ok(), c.ok) << c.path << " " << c.bound;
    EXPECT_EQ(file.problem, c.problem) << c.path;
    if (c.ok) {
      EXPECT_EQ(file.bytes->size(), std::filesystem::file_size(c.path));
    }
  }
}

// A file of /proc says it holds nothing, yet holds pages: it is read whole, up to the bound and no further.
TEST_F(BoundedFileTest, ReadsAFileLongerThanItSaysWholeAndStopsPastTheBound) {
  auto contentOf = [](const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  };
  // One that holds more than a few pages and stays the same between two reads.
  std::string path, whole;
  for (const char* candidate : {"/proc/crypto", "/proc/kallsyms"}) {
    whole = contentOf(candidate);
    if (whole.size() > 3 * 4096 && contentOf(candidate) == whole) {
      path = candidate;
      break;
    }
  }
  ASSERT_FALSE(path.empty()) << "no file of /proc here holds a few pages that stay the same";
  ASSERT_EQ(std::filesystem::file_size(path), 0u);
  const auto read = readBoundedFile(path, whole.size() * 4);
  ASSERT_TRUE(read.ok()) << read.problem;
  EXPECT_EQ(*read.bytes, whole);
  const auto atTheBound = readBoundedFile(path, whole.size());
  ASSERT_TRUE(atTheBound.ok()) << atTheBound.problem;
  EXPECT_EQ(*atTheBound.bytes, whole);
  const auto cut = readBoundedFile(path, whole.size() - 1);
  EXPECT_FALSE(cut.ok());
  EXPECT_EQ(cut.problem, "larger than " + std::to_string(whole.size() - 1) + " bytes");
}

TEST_F(BoundedFileTest, RefusesWhatIsNoRegularFileAtOnceAndSaysWhatItIs) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string problem;
  } cases[] = {
      {fifo, "a named pipe, not a regular file"},
      {dir_.string(), "a folder, not a regular file"},
      {"/dev/zero", "a device, not a regular file"},
      {(dir_ / "none").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    // A pipe without a writer would hold a blocking open for good: the read runs aside, with a bound.
    auto reading = std::async(std::launch::async, [&c] { return readBoundedFile(c.path, 1 << 20); });
    if (reading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << c.path << ": still reading after a minute";
      // A writer lets the stuck open go, so the test can end.
      ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto file = reading.get();
    EXPECT_FALSE(file.ok()) << c.path;
    EXPECT_EQ(file.problem, c.problem) << c.path;
  }
}

}  // namespace
}  // namespace base
