/*
 * Loads pictures from a loopback HTTP server into image views and buttons and checks what they
 * show and what the caller is told. A test starts a load, runs the main run loop until the
 * completion built by record() has counted a call in a shared Seen, and then looks at the view.
 * The server's handlers draw pictures on request, count their hits or wait at a gate, so a test
 * can decide when an answer comes. The run loop, the byte cache and the image manager are shared
 * by all tests, so the fixture resets them before and after each one.
 */
#include "platform/ui/web/ImageViewWebCache.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/RunLoop.h"
#include "platform/net/ImageCache.h"
#include "platform/net/LoopbackServer.h"
#include "support/HostileInput.h"

namespace ui {
namespace {

using base::RunLoop;

// Upper limit for one wait on the run loop. A wait whose condition never comes true fails its test
// instead of hanging the run.
constexpr double kWait = 10.0;

// Cairo may hand over a PNG in several pieces, so each is appended. The closure is the string
// whose address png() passed in.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A PNG of one colour, drawn here.
std::string png(int width, int height, double r, double g, double b) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  // This source is fully opaque, so the premultiplied values cairo stores equal the plain colour:
  // (1, 0, 0) becomes 0xffff0000.
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  std::string bytes;
  cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

// The colour is packed as red, green, blue, alpha from the high byte down: 0x0000ffff is opaque
// blue. The pixbuf has no alpha channel, so the last byte has no effect.
std::string jpeg(int width, int height, guint32 rgba) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, rgba);
  gchar* buffer = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "jpeg", nullptr, nullptr);
  // JPEG data contains zero bytes, so the copy goes by size and not up to a terminator. The buffer
  // belongs to the caller and is freed with g_free once copied.
  std::string bytes(buffer, size);
  g_free(buffer);
  g_object_unref(pixbuf);
  return bytes;
}

// Red, green and blue of the image's top-left pixel, 0..255.
struct Rgb {
  int r, g, b;
};
// Reads the pixel straight from memory, so pending drawing is flushed first. Cairo keeps a 32-bit
// pixel as one native-endian word with red in bits 16 to 23, which is why shifts are used and not
// byte offsets: 0xffff0000 gives 255, 0, 0. The image must have at least one pixel.
Rgb firstPixel(const Image& image) {
  cairo_surface_flush(image.surface());
  uint32_t px = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image.surface()));
  return {int(px >> 16 & 0xff), int(px >> 8 & 0xff), int(px & 0xff)};
}

// What a completion reported. The count tells "not called yet" from "called with nothing", and
// lets a test prove that no call came.
struct Seen {
  int calls = 0;
  // A strong reference: while a Seen lives, so does the picture it was given.
  std::shared_ptr<Image> image;
  std::optional<net::HttpError> error;
};

// The returned completion shares ownership of the Seen, so a call that comes after the test has
// dropped its own pointer still writes to live memory. A second call would raise the count and
// overwrite the picture and error.
WebImageCompletion record(const std::shared_ptr<Seen>& seen) {
  return [seen](const std::shared_ptr<Image>& image, const std::optional<net::HttpError>& error) {
    ++seen->calls;
    seen->image = image;
    seen->error = error;
  };
}

class ImageViewWebCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    net::ImageCache::resetSharedImageCache();
    WebImageManager::resetForTesting();
    auto& s = server_.server();
    s.Get("/red.png", [this](const httplib::Request&, httplib::Response& res) {
      count("/red.png");
      res.set_content(png(30, 20, 1, 0, 0), "image/png");
    });
    s.Get("/blue.jpg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(jpeg(16, 8, 0x0000ffff), "image/jpeg");
    });
    // Holds the answer until openGate(), so a test can act while this request is surely in flight.
    s.Get("/slow.png", [this](const httplib::Request&, httplib::Response& res) {
      server_.waitAtGate();
      res.set_content(png(4, 4, 0, 1, 0), "image/png");
    });
    s.Get("/gone.png", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // The header promises a PNG but the body is HTML, so trusting the content type alone would not
    // catch it.
    s.Get("/page.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html></html>", "image/png");
    });
    // Right signature, broken body: only the decoder can tell.
    s.Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string("\x89PNG\r\n\x1a\n", 8) + "garbage", "image/png");
    });
    // Broken the first time, whole afterwards: a picture damaged on its way once.
    s.Get("/flaky.png", [this](const httplib::Request&, httplib::Response& res) {
      // The count is raised and read under one lock, so exactly one request sees 1 and gets the
      // broken body.
      const bool first = countFlaky() == 1;
      res.set_content(first ? std::string("\x89PNG\r\n\x1a\n", 8) + "garbage" : png(6, 6, 0, 0, 1),
                      "image/png");
    });
    // A few bytes that claim more pixels than any screen shows.
    s.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(support::pngClaimingHugeSize(), "image/png");
    });
    // Tests compare this by pointer, so a view must show this very object and not an equal copy.
    placeholder_ = Image::filled(Color::grayColor(), {10, 10});
  }

  void TearDown() override {
    // Comes first, because a handler still waiting at the gate would hold its server thread while
    // everything else is torn down.
    server_.openGate();
    WebImageManager::resetForTesting();
    net::ImageCache::resetSharedImageCache();
    // Lets work that was already posted run while the fixture's members still exist; the loop is
    // reset only after that.
    RunLoop::main().runUntilIdle(kWait);
    RunLoop::main().reset();
  }

  std::string address(const std::string& path) const { return server_.address() + path; }
  // Runs on a server thread while the test reads on its own, hence the lock. Paths other than
  // /red.png are ignored.
  void count(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (path == "/red.png") ++redHits_;
  }
  int redHits() {
    std::lock_guard lock(mutex_);
    return redHits_;
  }
  int countFlaky() {
    std::lock_guard lock(mutex_);
    return ++flakyHits_;
  }
  int flakyHits() {
    std::lock_guard lock(mutex_);
    return flakyHits_;
  }

  // Guards redHits_ and flakyHits_.
  std::mutex mutex_;
  int redHits_ = 0;
  int flakyHits_ = 0;
  std::shared_ptr<Image> placeholder_;
  // Declared last and so destroyed first: its handlers capture this and use the mutex and
  // counters, which must outlive it.
  LoopbackServer server_;
};

TEST_F(ImageViewWebCacheTest, PlaceholderShowsAtOnceAndTheDecodedPictureFollows) {
  auto view = ImageView::create(Rect(0, 0, 100, 100));
  auto seen = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, address("/red.png"), placeholder_, record(seen));
  // The run loop has not turned since the call, so the placeholder must have been set within it.
  EXPECT_EQ(view->image(), placeholder_);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return seen->calls > 0; }, kWait));
  ASSERT_TRUE(view->image());
  EXPECT_NE(view->image(), placeholder_);
  EXPECT_EQ(view->image(), seen->image);
  EXPECT_FALSE(seen->error);
  EXPECT_EQ(view->image()->size(), (Size{30, 20}));
  // PNG is lossless, so the red drawn as 1.0 must come back as exactly 255.
  auto rgb = firstPixel(*view->image());
  EXPECT_EQ(rgb.r, 255);
  EXPECT_EQ(rgb.g, 0);
  EXPECT_EQ(WebImageManager::loadingCount(), 0u);
}

TEST_F(ImageViewWebCacheTest, JpegIsDecodedToo) {
  auto view = ImageView::create();
  auto seen = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, address("/blue.jpg"), nullptr, record(seen));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return seen->calls > 0; }, kWait));
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (Size{16, 8}));
  auto rgb = firstPixel(*view->image());
  EXPECT_LT(rgb.r, 16);  // JPEG is lossy: near blue
  EXPECT_GT(rgb.b, 235);
}

// Seven addresses, each with and without a placeholder, fail for different reasons: an error
// status, a body that is no picture, a body that does not decode, a huge claimed size, and three
// addresses that are no HTTP address. Each must still call the completion, with an error and no
// picture.
TEST_F(ImageViewWebCacheTest, FailureLeavesThePlaceholderOrNothing) {
  const std::string addresses[] = {address("/gone.png"),
                                   address("/page.png"),
                                   address("/broken.png"),
                                   address("/huge.png"),
                                   "ftp://127.0.0.1/a.png",
                                   "images/a.png",
                                   ""};
  for (const auto& addr : addresses) {
    for (bool withPlaceholder : {true, false}) {
      auto view = ImageView::create();
      view->setImage(Image::filled(Color::redColor(), {1, 1}));  // an earlier picture does not stay
      auto seen = std::make_shared<Seen>();
      ImageViewWebCache::setImageWithURL(view, addr, withPlaceholder ? placeholder_ : nullptr, record(seen));
      ASSERT_TRUE(RunLoop::main().runUntil([&] { return seen->calls > 0; }, kWait)) << addr;
      EXPECT_EQ(view->image(), withPlaceholder ? placeholder_ : nullptr) << addr;
      EXPECT_FALSE(seen->image) << addr;
      EXPECT_TRUE(seen->error) << addr;
    }
  }
}

TEST_F(ImageViewWebCacheTest, APictureThatDoesNotDecodeIsForgottenAndFetchedAgainAtTheNextShowing) {
  // The process id keeps test processes that run at the same time out of each other's files.
  const auto folder =
      std::filesystem::temp_directory_path() / ("qinglan-broken-pictures-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  net::ImageCache::sharedImageCache().setDirectory(folder.string());
  const std::string flaky = address("/flaky.png");
  // Asked only after the directory is set, so that the path is worked out with this folder in
  // place.
  const std::string kept = net::ImageCache::sharedImageCache().pathForAddress(flaky);

  auto view = ImageView::create();
  auto first = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, flaky, placeholder_, record(first));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return first->calls > 0; }, kWait));
  EXPECT_TRUE(first->error);
  // The write to disk runs on a worker; whatever it left, nothing of the broken picture stays.
  RunLoop::main().runUntilIdle(kWait);
  EXPECT_FALSE(net::ImageCache::sharedImageCache().imageFromMemory(flaky));
  EXPECT_FALSE(std::filesystem::exists(kept)) << kept;

  // A fresh Seen, since the first one's count is already above zero and would end the next wait at
  // once.
  auto again = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, flaky, placeholder_, record(again));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return again->calls > 0; }, kWait));
  ASSERT_TRUE(again->image);
  EXPECT_EQ(firstPixel(*again->image).b, 255);
  // One fetch brought the broken body and one the whole picture. A kept copy of the broken bytes
  // would have left this at 1.
  EXPECT_EQ(flakyHits(), 2);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST_F(ImageViewWebCacheTest, LatestRequestOfAViewWinsAndTheReplacedOneIsNeverTold) {
  auto view = ImageView::create();
  auto slow = std::make_shared<Seen>();
  auto fast = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, address("/slow.png"), nullptr, record(slow));
  // Makes sure the slow request has reached the server, so it is replaced in flight and not before
  // it was sent.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return server_.waitingAtGate() == 1; }, kWait));
  ImageViewWebCache::setImageWithURL(view, address("/red.png"), placeholder_, record(fast));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return fast->calls > 0; }, kWait));
  // Opened only after the second picture is in place, which gives the late answer its chance to
  // overwrite it. The size tells them apart: 30 by 20 is the red one, 4 by 4 the slow one.
  server_.openGate();
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(slow->calls, 0);
  ASSERT_TRUE(view->image());
  EXPECT_EQ(view->image()->size(), (Size{30, 20}));
  // Nobody waited for the slow picture any more, so its download was dropped.
  EXPECT_EQ(net::ImageCache::sharedImageCache().pendingCount(), 0u);
}

TEST_F(ImageViewWebCacheTest, CancelledLoadLeavesThePlaceholder) {
  auto view = ImageView::create();
  auto seen = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, address("/red.png"), placeholder_, record(seen));
  // Cancelled before the run loop turns, so no result can have been delivered to the view yet.
  ImageViewWebCache::cancelCurrentImageLoad(*view);
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(view->image(), placeholder_);
  EXPECT_EQ(seen->calls, 0);
  EXPECT_EQ(WebImageManager::loadingCount(), 0u);
}

TEST_F(ImageViewWebCacheTest, AViewThatGoesAwayIsNotKeptAliveByItsLoad) {
  auto view = ImageView::create();
  std::weak_ptr<ImageView> weak = view;
  auto seen = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(view, address("/slow.png"), nullptr, record(seen));
  // This was the test's only strong reference. If the load held another, the weak pointer would
  // not expire here.
  view.reset();
  EXPECT_TRUE(weak.expired());
  server_.openGate();
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return WebImageManager::loadingCount() == 0; }, kWait));
  ASSERT_TRUE(RunLoop::main().runUntilIdle(kWait));
  EXPECT_EQ(seen->calls, 0);
}

TEST_F(ImageViewWebCacheTest, ViewsOfOneAddressShareOneFetchAndAPictureOnScreenIsReusedAtOnce) {
  auto first = ImageView::create();
  auto second = ImageView::create();
  auto a = std::make_shared<Seen>();
  auto b = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(first, address("/red.png"), nullptr, record(a));
  ImageViewWebCache::setImageWithURL(second, address("/red.png"), nullptr, record(b));
  // Both loads were started before the run loop turned, so the second could not find a finished
  // picture and had to join the first one's fetch.
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return a->calls && b->calls; }, kWait));
  EXPECT_EQ(first->image(), second->image());

  auto third = ImageView::create();
  auto c = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(third, address("/red.png"), placeholder_, record(c));
  // No run loop turn lies between the call and this check: with the picture on screen elsewhere,
  // the completion runs inside the call.
  EXPECT_EQ(c->calls, 1);
  EXPECT_EQ(third->image(), first->image());
  EXPECT_EQ(redHits(), 1);

  // Once no view shows it, the decoded picture is not kept; the bytes are still in the cache.
  first.reset();
  second.reset();
  third.reset();
  // Each Seen also holds the picture, so these must go as well as the views before it can be
  // released.
  a.reset();
  b.reset();
  c.reset();
  EXPECT_FALSE(WebImageManager::imageFromMemory(address("/red.png")));
  auto fourth = ImageView::create();
  auto d = std::make_shared<Seen>();
  ImageViewWebCache::setImageWithURL(fourth, address("/red.png"), nullptr, record(d));
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return d->calls > 0; }, kWait));
  EXPECT_TRUE(fourth->image());
  // Still one hit: the fourth view's picture was decoded again from cached bytes, not fetched.
  EXPECT_EQ(redHits(), 1);
}

// Two loads run on one button at the same time, for different states and kinds of picture. Both
// must complete, so neither may cancel the other, and the failed one leaves its placeholder.
TEST_F(ImageViewWebCacheTest, ButtonGetsItsPictureForTheStateAsked) {
  auto button = Button::create(Rect(0, 0, 40, 40));
  auto seenBackground = std::make_shared<Seen>();
  auto seenImage = std::make_shared<Seen>();
  ButtonWebCache::setBackgroundImageWithURLForState(button, address("/red.png"), ControlState::normal,
                                                    placeholder_, record(seenBackground));
  ButtonWebCache::setImageWithURLForState(button, address("/gone.png"), ControlState::selected, placeholder_,
                                          record(seenImage));
  EXPECT_EQ(button->backgroundImageForState(ControlState::normal), placeholder_);
  ASSERT_TRUE(RunLoop::main().runUntil([&] { return seenBackground->calls && seenImage->calls; }, kWait));
  ASSERT_TRUE(button->backgroundImageForState(ControlState::normal));
  EXPECT_EQ(button->backgroundImageForState(ControlState::normal)->size(), (Size{30, 20}));
  EXPECT_EQ(button->imageForState(ControlState::selected), placeholder_);
}

}  // namespace
}  // namespace ui
