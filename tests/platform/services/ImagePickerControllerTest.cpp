/*
 * Drives the image picker through its screens with a simulated user: an album of files in a
 * temporary folder, a camera with a preset picture, and the crop step that follows when editing is
 * allowed. The fixture presents the picker from a home screen, and a recording delegate keeps the
 * reported result and dismisses the picker. The album folder, the camera picture and the camera
 * permission are static state, so the fixture sets them up for a test and clears them afterwards.
 * Transitions take simulated time, so tests advance the driver before they look at the screen that
 * follows.
 */
#include "platform/services/ImagePickerController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "PhotoTestSupport.h"
#include "platform/services/CaptureDevice.h"
#include "platform/testing/AppTest.h"
#include "platform/testing/ImageCompare.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/ScrollView.h"

namespace {

namespace fs = std::filesystem;
using services::AuthorizationStatus;
using services::CaptureDevice;
using services::ImagePickerController;
using services::ImagePickerControllerSourceType;
using services::ImagePickerMediaInfo;
using services::MediaType;
using services::PhotoAlbum;

// Keeps what the picker reports and dismisses it, as the avatar page does.
class RecordingPickerDelegate : public services::ImagePickerControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                          const ImagePickerMediaInfo& info) override {
    events.push_back("finish " + info.photoName);
    // Kept by value, so a test can still read the result once the picker has been dismissed and
    // released.
    picked = info;
    picker.dismissViewController(true);
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    events.push_back("cancel");
    picker.dismissViewController(true);
  }
  std::vector<std::string> events;
  std::optional<ImagePickerMediaInfo> picked;
};

class ImagePickerControllerTest : public testing::AppTest {
 protected:
  // Leaves an album of one portrait picture, one wide picture and one text file, with a plain home
  // screen in the window. The sizes matter: the crop tests work out their expected rectangles from
  // the 800 × 400 picture.
  void SetUp() override {
    AppTest::SetUp();
    CaptureDevice::reset();
    album_ = dir_.path() / "Photos";
    fs::create_directories(album_);
    phototest::writeJpeg(album_ / "portrait.jpg", 300, 400);
    phototest::writePng(album_ / "wide.png", 800, 400);
    std::ofstream(album_ / "readme.txt") << "not a picture";
    PhotoAlbum::setDirectory(album_);
    home_ = ui::ViewController::create();
    home_->view()->setBackgroundColor(ui::Color::whiteColor());
    showInWindow(home_);
    delegate_ = std::make_shared<RecordingPickerDelegate>();
  }
  // The screens go first, while the album folder and the camera picture they may use are still
  // set. The static settings are cleared after that, so they do not leak into the next test.
  void TearDown() override {
    AppTest::TearDown();
    PhotoAlbum::setDirectory({});
    ImagePickerController::setCameraPicture(nullptr);
    CaptureDevice::reset();
  }

  // Returns once the transition has run its full duration, so callers can tap at once. The
  // delegate is set before presenting. Tests that need a camera must set its availability and
  // permission before this call, because the camera asks for access as it opens.
  std::shared_ptr<ImagePickerController> present(ImagePickerControllerSourceType source, bool editing) {
    auto picker = ImagePickerController::create();
    picker->setSourceType(source);
    picker->setAllowsEditing(editing);
    picker->setDelegate(delegate_);
    home_->presentViewController(picker, true);
    driver().advance(ui::ViewController::kTransitionDuration);
    return picker;
  }
  // Gives null when no crop screen came up or the visible view is of another type, so callers
  // assert on the result before using it. The picker must have been presented with editing
  // allowed.
  std::shared_ptr<services::PhotoCropView> openCrop(const std::string& name) {
    EXPECT_TRUE(driver().tap(name));
    driver().advance(ui::ViewController::kTransitionDuration);
    return std::dynamic_pointer_cast<services::PhotoCropView>(driver().visiblePhotoCrop());
  }
  // Crop rectangles come from scale divisions, so the four numbers are compared within 0.01 rather
  // than exactly. The whole rectangle is printed with a failing number.
  void expectRect(const ui::Rect& got, const ui::Rect& want) {
    EXPECT_NEAR(got.x(), want.x(), 0.01) << got;
    EXPECT_NEAR(got.y(), want.y(), 0.01) << got;
    EXPECT_NEAR(got.width(), want.width(), 0.01) << got;
    EXPECT_NEAR(got.height(), want.height(), 0.01) << got;
  }

  phototest::TempDir dir_;
  fs::path album_;
  std::shared_ptr<ui::ViewController> home_;
  std::shared_ptr<RecordingPickerDelegate> delegate_;
};

TEST_F(ImagePickerControllerTest, SourcesAreAvailableAsTheDeviceHasThem) {
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::photoLibrary));
  // The reset in SetUp leaves no camera, so the camera source appears only after a video device
  // has been announced.
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::camera));
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::camera));
  // The library counts as available only while its folder exists; pointing the album at a missing
  // one withdraws it.
  PhotoAlbum::setDirectory(dir_.path() / "missing");
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType::photoLibrary));
}

TEST_F(ImagePickerControllerTest, AlbumShowsAThumbnailPerPictureAndAPickWithoutEditingHandsTheOriginal) {
  present(ImagePickerControllerSourceType::photoLibrary, false);
  EXPECT_TRUE(driver().showsText(ImagePickerController::kAlbumTitle));
  EXPECT_TRUE(driver().find("portrait.jpg"));
  EXPECT_TRUE(driver().find("wide.png"));
  EXPECT_FALSE(driver().find("readme.txt"));
  ASSERT_TRUE(driver().pickPhoto("wide.png"));
  // The pick is reported at once, before the dismissal has run; the home screen is checked only
  // after the transition time has passed.
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"finish wide.png"});
  ASSERT_TRUE(delegate_->picked);
  EXPECT_EQ(delegate_->picked->originalImage->size(), (ui::Size{800, 400}));
  // Without editing there is no crop step, so the edited picture stays empty and the original
  // keeps its full 800 × 400 size.
  EXPECT_FALSE(delegate_->picked->editedImage);
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(driver().topController(), home_);
}

// An album of large photos costs the thumbnails on screen: each decoded small, only for the squares in
// view, the whole photo only once it is picked.
TEST_F(ImagePickerControllerTest, AnAlbumOfLargePhotosDecodesSmallThumbnailsOnlyForTheSquaresInView) {
  constexpr int kCopies = 100;
  // Clears the fixture's pictures so that the album holds exactly the 100 files made here. The
  // text file stays, but it gets no square.
  fs::remove(album_ / "portrait.jpg");
  fs::remove(album_ / "wide.png");
  // Photos of 4000 × 3000 pixels, and two PNGs for the other decoder (smaller: they are slow to write).
  phototest::writeJpeg(album_ / "big-000.jpg", 4000, 3000);
  phototest::writePng(album_ / "big-001.png", 1600, 1200);
  for (int i = 2; i < kCopies; ++i) {
    // True only for i = 97, so big-097.png lies near the end of the album while big-001.png lies
    // near its start. Both decoders are thus exercised at the top and again after scrolling.
    // Copying files avoids encoding 100 large pictures.
    const bool png = i == kCopies - 3;
    char name[32];
    std::snprintf(name, sizeof name, "big-%03d.%s", i, png ? "png" : "jpg");
    fs::copy_file(album_ / (png ? "big-001.png" : "big-000.jpg"), album_ / name);
  }
  present(ImagePickerControllerSourceType::photoLibrary, false);
  auto firstSquare = driver().find("big-000.jpg");
  ASSERT_TRUE(firstSquare);
  // The squares are direct children of the grid, so the parent of one square leads to the rest
  // and, further down, to the scroll view.
  auto grid = firstSquare->superview();
  ASSERT_TRUE(grid);

  const double scale = ui::Screen::main().scale();
  struct Decoded {
    int squares = 0;
    long long bytes = 0;
  };
  // Walks the squares and counts those whose first subview is an image view that already holds a
  // decoded surface. Squares without a picture are skipped, not failed, because being undecoded is
  // the expected state out of view. The size checks run for each decoded square on both calls.
  auto decoded = [&] {
    Decoded d;
    for (const auto& square : grid->subviews()) {
      if (square->subviews().empty()) continue;
      auto picture = std::dynamic_pointer_cast<ui::ImageView>(square->subviews().front());
      if (!picture || !picture->image() || !picture->image()->surface()) continue;
      cairo_surface_t* surface = picture->image()->surface();
      const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
      // The square is measured in points and the surface in pixels, hence the scale; a fraction is
      // rounded up so that the thumbnail still covers the square. The shorter side must match it
      // exactly, which for these 4:3 photos is the height.
      const int side = static_cast<int>(std::ceil(square->bounds().width() * scale));
      EXPECT_EQ(std::min(w, h), side) << "a thumbnail has the square's pixels, no more";
      // The thumbnail keeps the photo's shape instead of being cut to the square. The tolerance
      // allows for rounding the longer side to whole pixels.
      EXPECT_NEAR(static_cast<double>(w) / h, 4.0 / 3, 0.02);
      ++d.squares;
      // Stride times height is the memory the surface really occupies, row padding included. The
      // product is taken in long long so that the sum has room.
      d.bytes += static_cast<long long>(cairo_image_surface_get_stride(surface)) * h;
    }
    return d;
  };
  const int total = static_cast<int>(grid->subviews().size());
  // All 100 squares exist from the start; it is their pictures that are loaded late. Without this
  // check the counts below could pass on a grid that was merely short.
  ASSERT_EQ(total, kCopies);
  const Decoded first = decoded();
  EXPECT_GT(first.squares, 0);
  EXPECT_LT(first.squares, total / 2) << "only the squares in view and a row ahead";

  auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(grid);
  ASSERT_TRUE(scroll);
  // Half a screen at a time to the end, a frame laid out at each step.
  const double end = scroll->maximumContentOffset().y;
  // The bound lies half a screen past the end so that the last step lands on the end itself. With
  // an end of 1100 and a height of 400, y runs 0, 200 and so on to 1000, then 1200, which is
  // clamped to 1100. Stopping at 1000 could leave the last rows undecoded.
  for (double y = 0; y < end + scroll->bounds().height() / 2; y += scroll->bounds().height() / 2) {
    scroll->setContentOffset({0, std::min(y, end)});
    driver().runUntilIdle();
    // Layout is forced at each stop, so that the squares now in view get their turn before the
    // next step moves on.
    scroll->layoutIfNeeded();
  }
  const Decoded all = decoded();
  // Thumbnails decoded earlier are still held after scrolling past them, so the memory bound below
  // covers the whole album at once.
  EXPECT_EQ(all.squares, total);
  // Each thumbnail fits 256 × 160 pixels (about 160 KB); the photos would take 48 MB each.
  EXPECT_LT(all.bytes, static_cast<long long>(total) * 256 * 160 * 4);

  // The last photo is in view after the scrolling above. Its reported size shows that the pick
  // hands over the full photo and not the thumbnail.
  ASSERT_TRUE(driver().pickPhoto("big-099.jpg"));
  ASSERT_TRUE(delegate_->picked);
  EXPECT_EQ(delegate_->picked->originalImage->size(), (ui::Size{4000, 3000}));
}

TEST_F(ImagePickerControllerTest, CropAcceptedAsShownIsTheCentredSquare) {
  present(ImagePickerControllerSourceType::photoLibrary, true);
  ASSERT_TRUE(driver().pickPhoto("wide.png"));
  ASSERT_TRUE(delegate_->picked);
  const auto& info = *delegate_->picked;
  EXPECT_EQ(info.photoName, "wide.png");
  // The largest square in an 800 × 400 picture has a side of 400, and centring it leaves (800 −
  // 400) / 2 = 200 on the left. The rectangle is in the picture's own points, not those of the
  // screen.
  expectRect(info.cropRect, ui::Rect(200, 0, 400, 400));
  ASSERT_TRUE(info.editedImage);
  EXPECT_EQ(info.editedImage->size(), (ui::Size{400, 400}));
  EXPECT_EQ(info.originalImage->size(), (ui::Size{800, 400}));
}

TEST_F(ImagePickerControllerTest, DragAndPinchMoveAndScaleTheCropWithinThePicture) {
  present(ImagePickerControllerSourceType::photoLibrary, true);
  auto crop = openCrop("wide.png");
  ASSERT_TRUE(crop);
  const double side = crop->cropSquare().width();  // 320 points show 400 points of the picture
  // Converts a finger movement on screen into picture points at the fitting scale: 400 / 320 =
  // 1.25, so a drag of 80 points moves the crop by 100.
  const double perPoint = 400 / side;
  struct Step {
    const char* what;
    ui::Point drag;
    double pinch;
    ui::Rect want;  // the crop in the picture's points afterwards
  };
  // The steps build on one another, so their order matters. The crop's left edge goes from 200 to
  // 100, then stops at 0. Doubling the scale halves the side to 200 about the centre (200, 200);
  // the next pinch stops at four times, a side of 400 / 4 = 100. Pinching in returns to the full
  // 400 at the left edge. The last drag is held at 800 − 400 = 400, and its vertical part does
  // nothing because the crop is as tall as the picture.
  const Step steps[] = {
      {"drag right shows more of the left", {80, 0}, 1, ui::Rect(200 - 80 * perPoint, 0, 400, 400)},
      {"no further than the left edge", {1000, 0}, 1, ui::Rect(0, 0, 400, 400)},
      {"pinch out halves the crop about its centre", {0, 0}, 2, ui::Rect(100, 100, 200, 200)},
      {"at most four times the fitting scale", {0, 0}, 100, ui::Rect(150, 150, 100, 100)},
      {"never smaller than the square", {0, 0}, 0.01, ui::Rect(0, 0, 400, 400)},
      {"no further than the right edge", {-1000, -50}, 1, ui::Rect(400, 0, 400, 400)},
  };
  for (const auto& s : steps) {
    // A zero drag or a pinch of 1 means that the step lacks that gesture, so none is sent.
    if (s.drag.x != 0 || s.drag.y != 0) {
      ASSERT_TRUE(driver().drag(crop, s.drag)) << s.what;
    }
    if (s.pinch != 1) {
      ASSERT_TRUE(driver().pinch(crop, s.pinch)) << s.what;
    }
    SCOPED_TRACE(s.what);
    expectRect(crop->cropRect(), s.want);
  }
  ASSERT_TRUE(driver().tap(ImagePickerController::kChooseTitle));
  ASSERT_TRUE(delegate_->picked);
  // Choosing must report the rectangle the last step left, not the one the crop opened with.
  expectRect(delegate_->picked->cropRect, ui::Rect(400, 0, 400, 400));
}

TEST_F(ImagePickerControllerTest, CancelOnTheCropGoesBackAndCancelOnTheAlbumCancels) {
  auto picker = present(ImagePickerControllerSourceType::photoLibrary, true);
  ASSERT_TRUE(openCrop("portrait.jpg"));
  // Both screens use the same cancel title, so the tap acts on whichever is in front. The first
  // closes the crop without telling the delegate, and the second, on the album, is the one
  // reported.
  ASSERT_TRUE(driver().tap(ImagePickerController::kCancelTitle));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(driver().visiblePhotoCrop());
  EXPECT_TRUE(delegate_->events.empty());
  ASSERT_TRUE(driver().tap(ImagePickerController::kCancelTitle));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"cancel"});
  EXPECT_FALSE(delegate_->picked);
  EXPECT_EQ(driver().topController(), home_);
}

TEST_F(ImagePickerControllerTest, WithoutADelegateThePickerDismissesItself) {
  auto picker = ImagePickerController::create();
  // Presented without animation, so the cancel button can be tapped without advancing time first.
  home_->presentViewController(picker, false);
  ASSERT_TRUE(driver().tap(ImagePickerController::kCancelTitle));
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_EQ(driver().topController(), home_);
}

TEST_F(ImagePickerControllerTest, AnEmptyAlbumSaysSo) {
  // The temporary folder itself holds just the Photos subfolder, and a folder is no picture, so
  // the album is available yet empty.
  PhotoAlbum::setDirectory(dir_.path());
  present(ImagePickerControllerSourceType::photoLibrary, true);
  EXPECT_TRUE(driver().showsText(ImagePickerController::kEmptyAlbumText));
}

TEST_F(ImagePickerControllerTest, CameraShutterWorksOnlyOnceTheUserAllowedTheCamera) {
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  // Set before presenting; this picture stands in for what the camera sees when the shutter is
  // tapped.
  ImagePickerController::setCameraPicture(phototest::quarters(640, 480));
  present(ImagePickerControllerSourceType::camera, true);
  EXPECT_EQ(CaptureDevice::pendingAccessRequests(MediaType::video), 1u) << "asked when the camera opens";
  EXPECT_TRUE(driver().showsText(ImagePickerController::kNoCameraAccessText));
  // tryTap reports failure as a plain result, which suits a button that is expected not to respond
  // yet.
  EXPECT_FALSE(driver().tryTap(ImagePickerController::kShutterTitle));

  CaptureDevice::answerAccessRequests(MediaType::video, true);
  // The answer reaches the picker through the main loop, so the notice goes and the shutter works
  // only after this run.
  driver().runUntilIdle();
  EXPECT_FALSE(driver().showsText(ImagePickerController::kNoCameraAccessText));
  ASSERT_TRUE(driver().tap(ImagePickerController::kShutterTitle));
  driver().advance(ui::ViewController::kTransitionDuration);
  ASSERT_TRUE(driver().tap(ImagePickerController::kChooseTitle));
  ASSERT_TRUE(delegate_->picked);
  // A camera picture has no file behind it, so its name is empty. Its centred crop has a side of
  // 480 and starts at (640 − 480) / 2 = 80.
  EXPECT_EQ(delegate_->picked->photoName, "");
  expectRect(delegate_->picked->cropRect, ui::Rect(80, 0, 480, 480));
}

TEST_F(ImagePickerControllerTest, CameraRefusedInTheSettingsShowsNoPicture) {
  CaptureDevice::setDeviceAvailable(MediaType::video, true);
  CaptureDevice::setAuthorizationStatus(MediaType::video, AuthorizationStatus::denied);
  present(ImagePickerControllerSourceType::camera, false);
  // The refusal is already on record when the camera opens, so no question is put to the user and
  // the notice shows directly.
  EXPECT_EQ(CaptureDevice::pendingAccessRequests(MediaType::video), 0u);
  EXPECT_TRUE(driver().showsText(ImagePickerController::kNoCameraAccessText));
  EXPECT_FALSE(driver().tryTap(ImagePickerController::kShutterTitle));
  ASSERT_TRUE(driver().tap(ImagePickerController::kCancelTitle));
  EXPECT_EQ(delegate_->events, std::vector<std::string>{"cancel"});
}

TEST_F(ImagePickerControllerTest, AlbumAndCropMatchTheirReferences) {
  // Adds widths of 90, 120, 150, 180 and 210 at a height of 90, from square to clearly wide, so
  // the reference shows how thumbnails of different shapes fill their squares.
  for (int i = 0; i < 5; ++i)
    phototest::writePng(album_ / ("more" + std::to_string(i) + ".png"), 90 + i * 30, 90);
  present(ImagePickerControllerSourceType::photoLibrary, true);
  const std::string album = driver().snapshot("picker_album.png");
  ASSERT_FALSE(album.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(album, std::string(QINGLAN_GOLDEN_DIR) + "/picker_album.png"));
  auto crop = openCrop("wide.png");
  ASSERT_TRUE(crop);
  // Pinching first leaves room to move both ways. With a 320-point square the crop's side becomes
  // 400 / 1.5, about 266.7, and the 40-point drag then shifts it about 33 picture points to the
  // left, so the reference shows a crop that is neither centred nor at the fitting scale.
  ASSERT_TRUE(driver().pinch(crop, 1.5));
  ASSERT_TRUE(driver().drag(crop, {40, 0}));
  const std::string cropped = driver().snapshot("picker_crop.png");
  ASSERT_FALSE(cropped.empty());
  EXPECT_TRUE(testing::ImageCompare::matches(cropped, std::string(QINGLAN_GOLDEN_DIR) + "/picker_crop.png"));
}

}  // namespace
