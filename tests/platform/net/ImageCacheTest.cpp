/*
 * Drives an image cache against an HTTP server on the loopback interface and checks which of its
 * layers (memory, disk or network) answers a load, and what each layer keeps afterwards. The
 * fixture gives each of its tests a new cache, server and folder name, while all of them share the
 * process-wide main run loop. Handlers run on that loop, so a test has to pump it before it looks
 * at a result, and pump it until idle before it looks at files. Request counts kept by the server
 * routes show whether a picture really came over the network. A gate in one route holds a download
 * open so that cancelling and clearing can happen in the middle of it.
 */
#include "platform/net/ImageCache.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "platform/base/RunLoop.h"
#include "platform/net/LoopbackServer.h"

namespace net {
namespace {

namespace fs = std::filesystem;
using base::RunLoop;

constexpr double kWait = 10.0;

// The cache only sniffs, so a picture here is its signature followed by a body of our own.
const std::string kPngBytes = std::string("\x89PNG\r\n\x1a\n", 8) + "first picture";
const std::string kJpegBytes = std::string("\xff\xd8\xff\xe0", 4) + "second picture";

// A file that cannot be opened gives an empty string, so comparing the result with real picture
// bytes fails instead of throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// What a load's handler saw. The handler shares ownership of it, so a late call still writes to
// live memory, and counting the calls exposes a handler that runs twice or not at all.
struct Outcome {
  int calls = 0;
  ImageLoadResult result;
  std::thread::id thread;
};

class ImageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    // The random number and process id keep test runs side by side out of each other's folder. The
    // folder is only named here, not created: some tests prove that nothing was written by its
    // absence.
    directory_ = fs::temp_directory_path() / ("qinglan-images-" + std::to_string(std::random_device{}()) +
                                              "-" + std::to_string(::getpid()));
    auto& s = server_.server();
    s.Get("/a.png", [this](const httplib::Request&, httplib::Response& res) {
      hit("/a.png");
      res.set_content(kPngBytes, "image/png");
    });
    s.Get("/b.jpg", [this](const httplib::Request&, httplib::Response& res) {
      hit("/b.jpg");
      res.set_content(kJpegBytes, "image/jpeg");
    });
    // The header claims a PNG, so only a look at the body can reject this answer.
    s.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not a picture</html>", "image/png");
    });
    // The body is a valid picture, so only the status can make this load fail.
    s.Get("/missing.png", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content(kPngBytes, "image/png");
    });
    // The request is counted before it blocks, and the handler then holds one server thread until
    // the gate opens.
    s.Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
      hit("/slow.png");
      server_.waitAtGate();
      res.set_content(kPngBytes, "image/png");
    });
    cache_ = ImageCache::create();
    cache_->setDirectory(directory_.string());
  }

  void TearDown() override {
    // The order matters. A request still held at the gate would keep its server thread from
    // ending, and the folder goes last, after the loop has drained, so that no late write can
    // create it again.
    server_.openGate();
    cache_.reset();
    RunLoop::main().runUntilIdle(kWait);
    RunLoop::main().reset();
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }

  std::string address(const std::string& path) const { return server_.address() + path; }

  // The caller must keep the returned ImageLoad for as long as it wants the answer: letting it go
  // out of scope withdraws the request, and the handler is then not called.
  ImageLoad start(ImageCache& cache, const std::string& addr, const std::shared_ptr<Outcome>& outcome) {
    return cache.load(addr, [outcome](const ImageLoadResult& result) {
      ++outcome->calls;
      outcome->result = result;
      outcome->thread = std::this_thread::get_id();
    });
  }

  // Loads and waits for the handler and for the disk writes that follow it.
  ImageLoadResult loadNow(ImageCache& cache, const std::string& addr) {
    auto outcome = std::make_shared<Outcome>();
    auto load = start(cache, addr, outcome);
    // EXPECT is used because ASSERT cannot return from a function with a result. After a timeout
    // the caller gets a default ImageLoadResult.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return outcome->calls > 0; }, kWait)) << addr;
    // Draining the loop after the first call also gives a mistaken second call the chance to
    // arrive before the count is checked.
    EXPECT_TRUE(RunLoop::main().runUntilIdle(kWait));
    EXPECT_EQ(outcome->calls, 1);
    return outcome->result;
  }

  // Requests the server answered, by path; written by the server's threads.
  int hits(const std::string& path) {
    std::lock_guard lock(hitsMutex_);
    // Indexing inserts a zero for a path that was never requested, so asking about one is fine and
    // gives 0.
    return hits_[path];
  }
  void hit(const std::string& path) {
    std::lock_guard lock(hitsMutex_);
    ++hits_[path];
  }

  // Guards hits_, which the test reads while server threads write. hit and hits lock it themselves
  // and it is not recursive, so neither may be called with it held.
  std::mutex hitsMutex_;
  std::map<std::string, int> hits_;
  LoopbackServer server_;  // last, so its threads stop before what they touch goes
  fs::path directory_;
  std::shared_ptr<ImageCache> cache_;
};

TEST(ImageType, SniffsPngAndJpegByTheirFirstBytesOnly) {
  struct Case {
    std::string bytes;
    std::optional<ImageType> want;
  };
  // A PNG needs its full 8-byte signature, while 3 bytes are enough for a JPEG. One step short of
  // that, 6 and 2 bytes here, gives no type.
  const Case cases[] = {
      {kPngBytes, ImageType::png},
      {std::string("\x89PNG\r\n\x1a\n", 8), ImageType::png},
      {kJpegBytes, ImageType::jpeg},
      {std::string("\xff\xd8\xff", 3), ImageType::jpeg},
      {std::string("\x89PNG\r\n", 6), std::nullopt},  // cut short
      {std::string("\xff\xd8", 2), std::nullopt},
      {"GIF89a......", std::nullopt},
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", std::nullopt},
      {"", std::nullopt},
  };
  // PrintToString escapes the unprintable bytes, so that a failure message stays readable.
  for (const auto& c : cases) EXPECT_EQ(sniffImageType(c.bytes), c.want) << testing::PrintToString(c.bytes);
}

TEST(ImageCacheNames, FileNameIsTheSha256OfTheAddressNeverTheAddress) {
  EXPECT_EQ(ImageCache::digestOfAddress("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  auto cache = ImageCache::create();
  cache->setDirectory("/tmp/cache-folder");
  // Used as a file name, the slashes and dots would lead out of the folder. The digest is always
  // 64 hex digits, so the parent stays the cache folder.
  const std::string hostile = "http://example.com/../../etc/passwd?x=/a/b";
  fs::path path = cache->pathForAddress(hostile);
  EXPECT_EQ(path.parent_path(), fs::path("/tmp/cache-folder"));
  EXPECT_EQ(path.filename().string(), ImageCache::digestOfAddress(hostile));
  EXPECT_EQ(path.filename().string().size(), 64u);
  cache->setDirectory("");
  EXPECT_EQ(cache->pathForAddress(hostile), "");
}

TEST_F(ImageCacheTest, DownloadKeepsThePictureInMemoryAndOnDisk) {
  auto first = loadNow(*cache_, address("/a.png"));
  ASSERT_TRUE(first.ok()) << first.error->detail;
  EXPECT_EQ(first.source, ImageSource::network);
  EXPECT_EQ(*first.image->bytes, kPngBytes);
  EXPECT_EQ(first.image->type, ImageType::png);
  // The file can be read straight away because loadNow has waited for the write as well as for the
  // handler.
  EXPECT_EQ(readFile(cache_->pathForAddress(address("/a.png"))), kPngBytes);

  // The picture is now in both places, so this also shows that memory is asked before disk.
  auto again = loadNow(*cache_, address("/a.png"));
  EXPECT_EQ(again.source, ImageSource::memory);

  // A new cache on the same folder (the next start of the program) finds it on disk.
  auto restarted = ImageCache::create();
  restarted->setDirectory(directory_.string());
  auto fromDisk = loadNow(*restarted, address("/a.png"));
  ASSERT_TRUE(fromDisk.ok());
  EXPECT_EQ(fromDisk.source, ImageSource::disk);
  EXPECT_EQ(*fromDisk.image->bytes, kPngBytes);
  // A picture found on disk is put into memory too, so the next load needs no file access.
  EXPECT_TRUE(restarted->imageFromMemory(address("/a.png")));
  // Three loads through two caches cost a single request.
  EXPECT_EQ(hits("/a.png"), 1);
}

TEST_F(ImageCacheTest, HandlerRunsLaterOnTheMainLoopEvenForAMemoryHit) {
  ASSERT_TRUE(cache_->storeImage(address("/b.jpg"), kJpegBytes));
  // One address is a memory hit and the other is refused outright. Both could be answered inside
  // load itself, yet the caller must have its ImageLoad in hand before the handler runs.
  for (const auto& addr : {address("/b.jpg"), std::string("ftp://127.0.0.1/x.png")}) {
    auto outcome = std::make_shared<Outcome>();
    auto load = start(*cache_, addr, outcome);
    EXPECT_EQ(outcome->calls, 0) << addr;
    EXPECT_TRUE(load.isPending());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return outcome->calls > 0; }, kWait));
    // The test thread is the one running the main loop, so the handler has to report this same
    // thread.
    EXPECT_EQ(outcome->thread, std::this_thread::get_id());
    EXPECT_FALSE(load.isPending());
  }
  EXPECT_EQ(hits("/b.jpg"), 0);
}

TEST_F(ImageCacheTest, LoadsOfOneAddressShareOneDownload) {
  auto a = std::make_shared<Outcome>();
  auto b = std::make_shared<Outcome>();
  auto loadA = start(*cache_, address("/a.png"), a);
  auto loadB = start(*cache_, address("/a.png"), b);
  // Pending counts downloads and not callers: two loads wait here, but the count is 1.
  EXPECT_EQ(cache_->pendingCount(), 1u);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return a->calls && b->calls; }, kWait));
  EXPECT_TRUE(a->result.ok());
  EXPECT_TRUE(b->result.ok());
  // bytes is a pointer, so this compares identity and not content.
  EXPECT_EQ(a->result.image->bytes, b->result.image->bytes);  // the same bytes, not a copy
  EXPECT_EQ(hits("/a.png"), 1);
}

TEST_F(ImageCacheTest, FailuresKeepNothingAndSayWhy) {
  struct Case {
    std::string address;
    std::string domain;
    int code;
  };
  // The first two cases reach the server and fail on its answer. The others are refused for their
  // address, before any request could be made.
  const Case cases[] = {
      {address("/page.html"), kUrlErrorDomain, kCannotDecodeContentData},
      {address("/missing.png"), kResponseErrorDomain, kBadServerResponse},
      {"ftp://127.0.0.1/a.png", kUrlErrorDomain, kUnsupportedUrl},
      {"file:///etc/hostname", kUrlErrorDomain, kUnsupportedUrl},
      {"/images/a.png", kUrlErrorDomain, kUnsupportedUrl},
      {"javascript:alert(1)", kUrlErrorDomain, kUnsupportedUrl},
      {"", kUrlErrorDomain, kUnsupportedUrl},
  };
  for (const auto& c : cases) {
    auto result = loadNow(*cache_, c.address);
    ASSERT_FALSE(result.ok()) << c.address;
    ASSERT_TRUE(result.error) << c.address;
    EXPECT_EQ(result.error->domain, c.domain) << c.address;
    EXPECT_EQ(result.error->code, c.code) << c.address;
    EXPECT_FALSE(cache_->imageFromMemory(c.address)) << c.address;
    EXPECT_FALSE(fs::exists(cache_->pathForAddress(c.address))) << c.address;
  }
  // Checked after the loop, so it covers whatever any of the failed loads might have left behind.
  EXPECT_EQ(cache_->memoryCost(), 0u);
}

TEST_F(ImageCacheTest, AddressWithCredentialsIsRefusedAndNeverSent) {
  // Cutting off the scheme leaves host and port, so the addresses below point at the real server
  // and a request sent in spite of the refusal would show up in hits. The upper-case scheme checks
  // that the case of the letters does not get round the rule.
  const std::string hostAndPort = server_.address().substr(std::string("http://").size());
  const std::string cases[] = {
      "http://user:pass@" + hostAndPort + "/a.png",
      "http://user@" + hostAndPort + "/a.png",
      "http://:pass@" + hostAndPort + "/a.png",
      "HTTPS://user:pass@" + hostAndPort + "/a.png",
  };
  for (const auto& c : cases) {
    auto result = loadNow(*cache_, c);
    ASSERT_TRUE(result.error) << c;
    EXPECT_EQ(result.error->code, kUnsupportedUrl) << c;
    // Storing follows the same address rule as loading, even when the bytes are a valid picture.
    EXPECT_FALSE(cache_->storeImage(c, kPngBytes)) << c;
  }
  EXPECT_EQ(hits("/a.png"), 0);
  // Without this the count of zero could also mean that the server was not answering at all.
  EXPECT_TRUE(loadNow(*cache_, address("/a.png")).ok()) << "the same picture without credentials loads";
}

TEST_F(ImageCacheTest, PicturesOnDiskAreTheOwnersOnly) {
  // Two levels that do not exist yet: the cache has to create both, and each must come out
  // private, not just the innermost.
  const fs::path folder = directory_ / "Caches" / "images";
  cache_->setDirectory(folder.string());
  ASSERT_TRUE(loadNow(*cache_, address("/a.png")).ok());
  // Downloads and stored pictures are both written to disk, so the file mode is checked for each.
  ASSERT_TRUE(cache_->storeImage(address("/stored.png"), kPngBytes));
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  auto modeOf = [](const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return st.st_mode & 0777;
  };
  EXPECT_EQ(modeOf(directory_ / "Caches"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
  EXPECT_EQ(modeOf(cache_->pathForAddress(address("/a.png"))), 0600u);
  EXPECT_EQ(modeOf(cache_->pathForAddress(address("/stored.png"))), 0600u);
}

TEST_F(ImageCacheTest, CancelledLoadIsNeverToldAndTheDownloadStopsWhenNobodyWaits) {
  auto lone = std::make_shared<Outcome>();
  auto loneLoad = start(*cache_, address("/slow.png"), lone);
  // Cancelling only now makes sure that the request has reached the server and is really under
  // way.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 1; }, kWait));
  loneLoad.cancel();
  EXPECT_FALSE(loneLoad.isPending());
  // The loop has not run since the cancel, so the download must be given up at once and not on a
  // later turn.
  EXPECT_EQ(cache_->pendingCount(), 0u);

  auto kept = std::make_shared<Outcome>();
  auto dropped = std::make_shared<Outcome>();
  auto keptLoad = start(*cache_, address("/slow.png"), kept);
  {
    auto droppedLoad = start(*cache_, address("/slow.png"), dropped);
    // The count is 2 because the handler of the cancelled request still stands at the gate. The
    // second is the one download that kept and dropped share.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 2; }, kWait));
  }  // that caller no longer waits, but another one does
  EXPECT_EQ(cache_->pendingCount(), 1u);
  server_.openGate();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return kept->calls > 0; }, kWait));
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_TRUE(kept->result.ok());
  EXPECT_EQ(dropped->calls, 0);
  EXPECT_EQ(lone->calls, 0);
  // One request for the lone load and one for the shared pair. Had the third load started its own
  // download there would be 3.
  EXPECT_EQ(hits("/slow.png"), 2);
}

TEST_F(ImageCacheTest, ClearingMemoryFallsBackToDiskAndClearingDiskToTheNetwork) {
  loadNow(*cache_, address("/a.png"));
  const fs::path file = cache_->pathForAddress(address("/a.png"));
  ASSERT_TRUE(fs::exists(file));

  cache_->clearMemory();
  EXPECT_FALSE(cache_->imageFromMemory(address("/a.png")));
  EXPECT_EQ(cache_->memoryCost(), 0u);
  // This load also puts the picture back into memory, which is why memory is cleared again before
  // the network is expected.
  EXPECT_EQ(loadNow(*cache_, address("/a.png")).source, ImageSource::disk);

  cache_->clearDisk();
  // No loop run comes in between, so clearDisk must have removed the file by the time it returns.
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(directory_));  // the folder itself stays
  cache_->clearMemory();
  EXPECT_EQ(loadNow(*cache_, address("/a.png")).source, ImageSource::network);
  EXPECT_EQ(hits("/a.png"), 2);
}

TEST_F(ImageCacheTest, WriteQueuedBeforeAClearingIsDropped) {
  // The background queue runs one job at a time: a job that waits keeps the write behind it queued.
  std::atomic<bool> release{false};
  // The job refers to a local variable, so it must finish before the test returns: release is set
  // and the loop drained below.
  base::BackgroundQueue::global().dispatch([&] {
    while (!release) std::this_thread::yield();
  });
  ASSERT_TRUE(cache_->storeImage(address("/a.png"), kPngBytes));
  // Called while the queue is still blocked, so clearDisk cannot wait for queued jobs: release is
  // only set afterwards. The write behind the job must notice by itself that a clearing came in
  // between.
  cache_->clearDisk();
  release = true;
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_FALSE(fs::exists(cache_->pathForAddress(address("/a.png"))));
}

// A person who leaves takes their pictures along: those kept go from memory and disk, and one still on its
// way reaches who waits for it but is kept nowhere.
TEST_F(ImageCacheTest, RemovingAllForgetsKeptPicturesAndKeepsNothingOfADownloadUnderWay) {
  loadNow(*cache_, address("/a.png"));
  const fs::path kept = cache_->pathForAddress(address("/a.png"));
  ASSERT_TRUE(fs::exists(kept));
  auto slow = std::make_shared<Outcome>();
  auto slowLoad = start(*cache_, address("/slow.png"), slow);
  // The removal has to fall in the middle of the download, after the request went out and before
  // its answer.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 1; }, kWait));

  cache_->removeAll();
  EXPECT_FALSE(fs::exists(kept));
  EXPECT_FALSE(cache_->imageFromMemory(address("/a.png")));
  EXPECT_EQ(cache_->memoryCost(), 0u);

  server_.openGate();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return slow->calls > 0; }, kWait));
  // The picture would be written after its handler has run, so a check without this wait could
  // pass too early.
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_TRUE(slow->result.ok()) << "who waited still gets the picture";
  EXPECT_FALSE(cache_->imageFromMemory(address("/slow.png")));
  EXPECT_FALSE(fs::exists(cache_->pathForAddress(address("/slow.png"))));

  // Loads after the removal are kept again.
  EXPECT_EQ(loadNow(*cache_, address("/a.png")).source, ImageSource::network);
  EXPECT_TRUE(fs::exists(kept));
  // The gate is still open from before, so this request goes straight through.
  EXPECT_EQ(loadNow(*cache_, address("/slow.png")).source, ImageSource::network);
  EXPECT_TRUE(cache_->imageFromMemory(address("/slow.png")));
}

TEST_F(ImageCacheTest, DamagedFileIsFetchedAgainAndReplaced) {
  // The cache has written nothing yet and ofstream creates no folders, so the test has to make
  // this one.
  fs::create_directories(directory_);
  const fs::path file = cache_->pathForAddress(address("/a.png"));
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the load starts. They carry no picture signature.
  std::ofstream(file, std::ios::binary) << "half a pic";
  auto result = loadNow(*cache_, address("/a.png"));
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.source, ImageSource::network);
  EXPECT_EQ(readFile(file), kPngBytes);
}

// The peak resident size of the process, in kilobytes on Linux. It never falls, so the difference
// between two readings shows how far the peak rose, even if the memory was given back since.
long maxResidentKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A pipe used to freeze the lookup (and with it the main loop), a link to /dev/zero to grow the process
// without end: what is no picture of the user's own is removed and the picture loaded again.
TEST_F(ImageCacheTest, DebrisInThePlaceOfACachedPictureIsRemovedAndThePictureLoadedAgain) {
  // Lies beside the cache folder and not in it, so TearDown does not remove it and the test does
  // so at its end.
  const fs::path elsewhere = directory_.string() + "-elsewhere";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "picture.png", std::ios::binary) << kPngBytes;
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> put;
  } cases[] = {
      {"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }},
      {"a link to a picture elsewhere",
       [&](const fs::path& f) { fs::create_symlink(elsewhere / "picture.png", f); }},
      {"a file larger than any picture",
       [](const fs::path& f) {
         std::ofstream(f, std::ios::binary) << kPngBytes;
         // The file starts with a valid signature and is then stretched to one byte over the
         // limit, so its size is the only thing wrong with it.
         fs::resize_file(f, ImageCache::kMaxPictureBytes + 1);
       }},
      {"a folder", [](const fs::path& f) { fs::create_directories(f / "inside"); }},
      {"an empty file", [](const fs::path& f) { std::ofstream(f, std::ios::binary).flush(); }},
  };
  fs::create_directories(directory_);
  const long before = maxResidentKilobytes();
  int downloads = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    cache_->clearMemory();
    const fs::path file = cache_->pathForAddress(address("/a.png"));
    std::error_code ignored;
    // Clears away the good file left by the previous round, since mkfifo and create_symlink fail
    // where something already exists.
    fs::remove_all(file, ignored);
    c.put(file);

    auto result = loadNow(*cache_, address("/a.png"));
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.source, ImageSource::network);
    // One download for each round: the second load of a round must come from disk and leave the
    // count alone.
    EXPECT_EQ(hits("/a.png"), ++downloads);
    // symlink_status does not follow links, so a link to a good picture does not pass for a
    // regular file here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file)));
    EXPECT_EQ(readFile(file), kPngBytes);
    cache_->clearMemory();
    EXPECT_EQ(loadNow(*cache_, address("/a.png")).source, ImageSource::disk);
  }
  EXPECT_EQ(readFile(elsewhere / "picture.png"), kPngBytes) << "a link is removed, never what it leads to";
  // 16 * 1024 kilobytes are 16 MiB, room for ordinary growth over all rounds.
  EXPECT_LT(maxResidentKilobytes() - before, 16 * 1024) << "nothing was read without bound";
  fs::remove_all(elsewhere);
}

TEST_F(ImageCacheTest, AFolderThatIsALinkOrAnotherUsersIsNeitherEnteredNorWritten) {
  const fs::path users = directory_.string() + "-users";
  fs::create_directories(users);
  fs::create_directories(directory_);
  // A picture of the right name there would be served from it, were the link followed.
  std::ofstream(users / ImageCache::digestOfAddress(address("/a.png")), std::ios::binary) << kJpegBytes;
  // The planted file holds JPEG bytes while the server sends a PNG for the same address, so a
  // picture read or written through this link would be noticed.
  fs::create_directory_symlink(users, directory_ / "images");
  cache_->setDirectory((directory_ / "images").string());

  auto first = loadNow(*cache_, address("/a.png"));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.source, ImageSource::network);
  EXPECT_TRUE(cache_->storeImage(address("/b.jpg"), kJpegBytes));
  // Removing and clearing must not go through the link either: both would find the planted file
  // under the very name they look for.
  cache_->removeImage(address("/a.png"));
  cache_->clearDisk();
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(readFile(users / ImageCache::digestOfAddress(address("/a.png"))), kJpegBytes);
  // Exactly the planted file remains, so neither the downloaded picture nor the stored one was
  // written through the link.
  EXPECT_EQ(std::distance(fs::directory_iterator(users), fs::directory_iterator()), 1);

  // Another user's folder (only the superuser can make one) is no better.
  fs::remove(directory_ / "images");
  fs::create_directories(directory_ / "theirs");
  // Without the right to give a folder away, the rest cannot be set up and the test ends here.
  if (::lchown((directory_ / "theirs").c_str(), 65534, 65534) != 0) return;
  cache_->setDirectory((directory_ / "theirs").string());
  cache_->clearMemory();
  EXPECT_EQ(loadNow(*cache_, address("/a.png")).source, ImageSource::network);
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  // The superuser could write here whatever the permissions say, so an empty folder shows that the
  // cache itself looks at the owner.
  EXPECT_TRUE(fs::is_empty(directory_ / "theirs"));
  fs::remove_all(users);
}

TEST_F(ImageCacheTest, WithoutAFolderNothingIsWritten) {
  cache_->setDirectory("");
  auto result = loadNow(*cache_, address("/a.png"));
  ASSERT_TRUE(result.ok());
  EXPECT_FALSE(fs::exists(directory_));
  // Memory works without a folder, so the second load needs no request.
  EXPECT_EQ(loadNow(*cache_, address("/a.png")).source, ImageSource::memory);
}

TEST_F(ImageCacheTest, MemoryDropsTheLeastRecentlyUsedPictureFirst) {
  // Each picture is 8 + 92 = 100 bytes. The limit of 250 holds two, and a third would make 300, so
  // one is dropped and the cost returns to 200.
  auto picture = [](char fill) { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(92, fill); };
  cache_->setDirectory("");
  cache_->setMemoryLimit(250);
  ASSERT_TRUE(cache_->storeImage("http://h/1.png", picture('1')));
  ASSERT_TRUE(cache_->storeImage("http://h/2.png", picture('2')));
  ASSERT_TRUE(cache_->imageFromMemory("http://h/1.png"));  // 1 is now more recent than 2
  ASSERT_TRUE(cache_->storeImage("http://h/3.png", picture('3')));
  EXPECT_TRUE(cache_->imageFromMemory("http://h/1.png"));
  EXPECT_FALSE(cache_->imageFromMemory("http://h/2.png"));
  EXPECT_TRUE(cache_->imageFromMemory("http://h/3.png"));
  EXPECT_EQ(cache_->memoryCost(), 200u);

  // Larger than all memory: not kept, and nothing else is pushed out for it.
  ASSERT_TRUE(
      cache_->storeImage("http://h/big.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'b')));
  // This picture has 308 bytes against a limit of 250. storeImage still reports success, because
  // that tells whether the picture was accepted and not whether it stayed in memory.
  EXPECT_FALSE(cache_->imageFromMemory("http://h/big.png"));
  EXPECT_EQ(cache_->memoryCost(), 200u);
}

TEST_F(ImageCacheTest, StoreRefusesWhatCouldNotBeLoaded) {
  EXPECT_FALSE(cache_->storeImage("http://h/a.png", "<html></html>"));
  EXPECT_FALSE(cache_->storeImage("data:image/png;base64,AAAA", kPngBytes));
  EXPECT_EQ(cache_->memoryCost(), 0u);
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  // The folder would have been created by a first write, so its absence after the loop is idle
  // shows that none was queued.
  EXPECT_FALSE(fs::exists(directory_));
}

TEST_F(ImageCacheTest, RemovedPictureIsFetchedAgain) {
  loadNow(*cache_, address("/b.jpg"));
  cache_->removeImage(address("/b.jpg"));
  EXPECT_FALSE(fs::exists(cache_->pathForAddress(address("/b.jpg"))));
  auto result = loadNow(*cache_, address("/b.jpg"));
  // Had removeImage left either copy behind, the source would be memory or disk.
  EXPECT_EQ(result.source, ImageSource::network);
  EXPECT_EQ(result.image->type, ImageType::jpeg);
  EXPECT_EQ(hits("/b.jpg"), 2);
}

TEST_F(ImageCacheTest, SharedCacheStartsAfreshAfterReset) {
  auto& shared = ImageCache::sharedImageCache();
  ASSERT_TRUE(shared.storeImage("http://h/1.png", kPngBytes));
  EXPECT_EQ(&shared, &ImageCache::sharedImageCache());
  ImageCache::resetSharedImageCache();
  // Asks for the shared cache anew instead of using the reference taken before the reset.
  EXPECT_FALSE(ImageCache::sharedImageCache().imageFromMemory("http://h/1.png"));
  // The shared cache outlives a single test, so it is reset once more to hand nothing on to the
  // next.
  ImageCache::resetSharedImageCache();
}

}  // namespace
}  // namespace net
