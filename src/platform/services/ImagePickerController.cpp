/*
 * Runs an image pick as a navigation stack whose root is an album grid or a camera screen, with an
 * optional square crop pushed on top. The screens hold the picker weakly and report back through
 * choosePicture, acceptCrop and cancel. A chosen picture either ends the pick at once or goes
 * through the crop first, and both ways meet in finish, which tells the delegate. The camera
 * picture is shared by all pickers in the process, while the camera permission is read from
 * CaptureDevice.
 */
#include "platform/services/ImagePickerController.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/services/CaptureDevice.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/ScrollView.h"

namespace services {

namespace {

// Null until a test sets a picture or currentPicture fills in the grey one; every later camera
// screen then sees the same picture.
std::shared_ptr<ui::Image>& cameraPicture() {
  static std::shared_ptr<ui::Image> picture;
  return picture;
}

// Adapts an action without arguments to the bar item's callback, which also passes the item
// itself.
std::shared_ptr<ui::BarButtonItem> barItem(const char* title, std::function<void()> action) {
  return ui::BarButtonItem::initWithTitleStyleTargetAction(
      title, ui::BarButtonItem::Style::plain, [action = std::move(action)](ui::BarButtonItem&) { action(); });
}

// One square of the album's grid: the picture filling it, cropped, decoded small and only once the
// square comes on screen; a tap chooses the picture, decoded whole then. It answers to the picture's file
// name.
class PhotoThumbnail : public ui::Control {
 public:
  static std::shared_ptr<PhotoThumbnail> create(AlbumPhoto photo, ui::Rect frame) {
    auto cell = std::make_shared<PhotoThumbnail>();
    cell->setFrame(frame);
    cell->setClipsToBounds(true);
    cell->setBackgroundColor(ui::Color::rgb255(229, 229, 234));
    cell->setAccessibilityIdentifier(photo.name);
    cell->setAccessibilityLabel(photo.name);
    cell->picture_ = ui::ImageView::create(ui::Rect(0, 0, frame.width(), frame.height()));
    cell->picture_->setContentMode(ui::ContentMode::scaleAspectFill);
    // The image view covers the whole square, so it must let touches through for the control
    // beneath it to receive the tap.
    cell->picture_->setUserInteractionEnabled(false);
    cell->addSubview(cell->picture_);
    // Moved last, because the name is still read from the photo above.
    cell->photo_ = std::move(photo);
    return cell;
  }

  const AlbumPhoto& photo() const { return photo_; }

  // Decodes the thumbnail the first time; the square's side in pixels of the screen is all it needs.
  void showThumbnail() {
    if (decoded_) return;
    // Set before decoding, so a file that yields no thumbnail is tried once and not again at every
    // scroll.
    decoded_ = true;
    const double scale = ui::Screen::main().scale();
    // Rounded up so the thumbnail is not smaller than the square: a side of 93.75 points at scale
    // 2 is 187.5 pixels and asks for 188. The lower bound of 1 covers a square without width.
    const int side = std::max(1, static_cast<int>(std::ceil(bounds().width() * scale)));
    picture_->setImage(photo_.thumbnail(side, scale));
  }

 private:
  AlbumPhoto photo_;
  std::shared_ptr<ui::ImageView> picture_;
  bool decoded_ = false;
};

// The album's grid: each layout (every scroll) shows the thumbnails of the squares in view and a row
// ahead on either side.
class AlbumGrid : public ui::ScrollView {
 public:
  explicit AlbumGrid(ui::Rect frame) : ui::ScrollView(frame) {}

  void layoutSubviews() override {
    ui::ScrollView::layoutSubviews();
    // The negative inset grows the visible area by a quarter of its height above and below: a grid
    // 800 points high also decodes squares within 200 points of either edge.
    const ui::Rect seen = bounds().insetBy(0, -bounds().height() / 4);
    for (const auto& subview : subviews()) {
      // Subviews that are not thumbnails are passed over. A square already decoded returns at once
      // from showThumbnail, so repeating this on each layout costs little.
      auto cell = std::dynamic_pointer_cast<PhotoThumbnail>(subview);
      if (cell && cell->frame().intersects(seen)) cell->showThumbnail();
    }
  }
};

// The album screen. It builds a control for every photo when the view loads but decodes none
// there; AlbumGrid does that as the squares come near the visible area.
class AlbumViewController : public ui::ViewController {
 public:
  explicit AlbumViewController(std::weak_ptr<ImagePickerController> picker) : picker_(std::move(picker)) {}

  void viewDidLoad() override {
    setTitle(ImagePickerController::kAlbumTitle);
    // The capture is weak because the picker owns this screen through its stack, and a strong one
    // would close a cycle that keeps both alive.
    navigationItem()->setRightBarButtonItem(barItem(ImagePickerController::kCancelTitle, [weak = picker_] {
      if (auto picker = weak.lock()) picker->cancel();
    }));
    auto root = view();
    root->setBackgroundColor(ui::Color::whiteColor());
    const double width = root->bounds().width();
    auto photos = PhotoAlbum::loadPhotos();
    // loadPhotos also returns nothing when the album folder is unavailable, so that case shows the
    // same text.
    if (photos.empty()) {
      auto empty = ui::Label::create(ui::Rect(0, 0, width, root->bounds().height()));
      empty->setText(ImagePickerController::kEmptyAlbumText);
      empty->setTextAlignment(ui::TextAlignment::center);
      empty->setTextColor(ui::Color::rgb255(142, 142, 147));
      empty->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
      root->addSubview(empty);
      return;
    }
    constexpr int kColumns = ImagePickerController::kColumns;
    constexpr double kSpacing = ImagePickerController::kSpacing;
    // The columns share what is left after a gap on both edges and between neighbours. A width of
    // 390 gives (390 - 2 * 5) / 4 = 95, with columns starting at 2, 99, 196 and 293; the last ends
    // at 388, leaving the right gap of 2.
    const double side = (width - kSpacing * (kColumns + 1)) / kColumns;
    auto grid = std::make_shared<AlbumGrid>(root->bounds());
    grid->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    const std::size_t count = photos.size();
    for (std::size_t i = 0; i < count; ++i) {
      const double x = kSpacing + static_cast<double>(i % kColumns) * (side + kSpacing);
      const double y = kSpacing + static_cast<double>(i / kColumns) * (side + kSpacing);
      // Each photo moves into its cell, so the entries of the vector are not to be read after this
      // loop; the count was taken before it.
      auto cell = PhotoThumbnail::create(std::move(photos[i]), ui::Rect(x, y, side, side));
      cell->addAction(
          [weak = picker_](ui::Control& control) {
            auto picker = weak.lock();
            if (!picker) return;
            // The cast relies on this action being added to PhotoThumbnail cells only.
            const AlbumPhoto& photo = static_cast<PhotoThumbnail&>(control).photo();
            // A picture that no longer decodes is not handed on.
            if (auto picture = photo.picture()) picker->choosePicture(std::move(picture), photo.name);
          },
          ui::ControlEvents::touchUpInside);
      grid->addSubview(cell);
    }
    // Rounds up so a partly filled last row counts: 9 photos make (9 + 3) / 4 = 3 rows, and with a
    // side of 95 the content is 2 + 3 * 97 = 293 points high.
    const std::size_t rows = (count + kColumns - 1) / kColumns;
    grid->setContentSize({width, kSpacing + static_cast<double>(rows) * (side + kSpacing)});
    root->addSubview(grid);
  }

 private:
  std::weak_ptr<ImagePickerController> picker_;
};

// The crop screen, pushed by choosePicture when editing is allowed. It only hosts the crop view;
// the picker reads the result from it through visibleCropView.
class CropViewController : public ui::ViewController {
 public:
  CropViewController(std::weak_ptr<ImagePickerController> picker, std::shared_ptr<ui::Image> picture)
      : picker_(std::move(picker)), picture_(std::move(picture)) {}

  void viewDidLoad() override {
    setTitle(ImagePickerController::kCropTitle);
    // The left button below takes the place of the back button. It pops to the screen the picture
    // came from and leaves the pick open.
    navigationItem()->setHidesBackButton(true);
    navigationItem()->setLeftBarButtonItem(barItem(ImagePickerController::kCancelTitle, [weak = picker_] {
      if (auto picker = weak.lock()) picker->popViewControllerAnimated(true);
    }));
    navigationItem()->setRightBarButtonItem(barItem(ImagePickerController::kChooseTitle, [weak = picker_] {
      if (auto picker = weak.lock()) picker->acceptCrop();
    }));
    auto root = view();
    root->setBackgroundColor(ui::Color::blackColor());
    crop_ = PhotoCropView::create(picture_, root->bounds());
    crop_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    crop_->setAccessibilityIdentifier("photo.crop");
    root->addSubview(crop_);
  }

  // Null until the view has loaded, which is why visibleCropView checks isViewLoaded first.
  const std::shared_ptr<PhotoCropView>& cropView() const { return crop_; }

 private:
  std::weak_ptr<ImagePickerController> picker_;
  std::shared_ptr<ui::Image> picture_;
  std::shared_ptr<PhotoCropView> crop_;
};

// The camera stand-in: the picture the shutter will take, and the shutter, which works once the user
// allowed the camera. A permission not yet asked is asked when the screen appears.
class CameraViewController : public ui::ViewController {
 public:
  explicit CameraViewController(std::weak_ptr<ImagePickerController> picker) : picker_(std::move(picker)) {}

  void viewDidLoad() override {
    navigationItem()->setRightBarButtonItem(barItem(ImagePickerController::kCancelTitle, [weak = picker_] {
      if (auto picker = weak.lock()) picker->cancel();
    }));
    auto root = view();
    root->setBackgroundColor(ui::Color::blackColor());
    const ui::Rect b = root->bounds();
    // The bottom 90 points are kept for the shutter, which is 70 high and starts 80 above the
    // bottom edge, so it has 10 points free above and below.
    preview_ = ui::ImageView::create(ui::Rect(0, 0, b.width(), b.height() - 90));
    preview_->setContentMode(ui::ContentMode::scaleAspectFit);
    preview_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
    root->addSubview(preview_);
    notice_ = ui::Label::create(ui::Rect(0, 0, b.width(), b.height() - 90));
    notice_->setText(ImagePickerController::kNoCameraAccessText);
    notice_->setTextColor(ui::Color::whiteColor());
    notice_->setTextAlignment(ui::TextAlignment::center);
    root->addSubview(notice_);
    shutter_ = ui::Button::create(ui::Rect(b.width() / 2 - 35, b.height() - 80, 70, 70));
    shutter_->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin | ui::Autoresizing::flexibleLeftMargin |
                                  ui::Autoresizing::flexibleRightMargin);
    shutter_->setBackgroundColor(ui::Color::whiteColor());
    // Half the side of 70, which makes the button a circle.
    shutter_->layer().setCornerRadius(35);
    shutter_->setTitleForState(ImagePickerController::kShutterTitle, ui::ControlState::normal);
    shutter_->setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
    shutter_->addAction(
        [weak = picker_](ui::Control&) {
          // The picture is looked up at the tap, not when the screen loads. The empty name marks a
          // photo that has no album file.
          if (auto picker = weak.lock()) picker->choosePicture(currentPicture(), {});
        },
        ui::ControlEvents::touchUpInside);
    root->addSubview(shutter_);
    refresh();
  }

  void viewDidAppear(bool animated) override {
    ui::ViewController::viewDidAppear(animated);
    // A status already decided was shown by the refresh in viewDidLoad, so there is nothing to
    // ask.
    if (CaptureDevice::authorizationStatusForMediaType(MediaType::video) !=
        AuthorizationStatus::notDetermined)
      return;
    // The handler may wait in CaptureDevice for as long as the user gives no answer, and a weak
    // reference keeps it from holding a closed screen alive.
    auto weak = std::weak_ptr<CameraViewController>(sharedFromThisAs<CameraViewController>());
    // The granted flag is ignored because refresh reads the stored status, which is set before the
    // handler is posted.
    CaptureDevice::requestAccessForMediaTypeCompletionHandler(MediaType::video, [weak](bool) {
      if (auto self = weak.lock()) self->refresh();
    });
  }

  static std::shared_ptr<ui::Image> currentPicture() {
    // The grey picture is stored on first use, so the preview and the shutter share one image
    // instead of making a new one each time.
    if (!cameraPicture()) cameraPicture() = ui::Image::filled(ui::Color::rgb255(128, 128, 128), {640, 480});
    return cameraPicture();
  }

 private:
  // Brings the preview, the notice and the shutter in line with the permission. Only an authorised
  // status opens the camera; undecided, denied and restricted all show the notice and disable the
  // shutter.
  void refresh() {
    const bool allowed =
        CaptureDevice::authorizationStatusForMediaType(MediaType::video) == AuthorizationStatus::authorized;
    preview_->setImage(allowed ? currentPicture() : nullptr);
    notice_->setHidden(allowed);
    shutter_->setEnabled(allowed);
  }

  std::weak_ptr<ImagePickerController> picker_;
  std::shared_ptr<ui::ImageView> preview_;
  std::shared_ptr<ui::Label> notice_;
  std::shared_ptr<ui::Button> shutter_;
};

}  // namespace

void ImagePickerControllerDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(
    ImagePickerController& picker, const ImagePickerMediaInfo& info) {
  (void)info;
  picker.dismissViewController(true);
}

void ImagePickerControllerDelegate::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewController(true);
}

std::shared_ptr<ImagePickerController> ImagePickerController::create() {
  // The picker must be owned by a shared pointer before setSourceType runs, since that calls
  // sharedFromThisAs; the constructor could not do this. Setting a source here also gives a picker
  // a root screen when its caller never chooses one.
  auto picker = make<ImagePickerController>();
  picker->navigationBar()->setTranslucent(false);
  picker->setSourceType(ImagePickerControllerSourceType::photoLibrary);
  return picker;
}

bool ImagePickerController::isSourceTypeAvailable(ImagePickerControllerSourceType type) {
  if (type == ImagePickerControllerSourceType::camera)
    return CaptureDevice::hasDeviceWithMediaType(MediaType::video);
  // The photo library and the saved photos album are both served by the one album folder.
  return PhotoAlbum::isAvailable();
}

void ImagePickerController::setCameraPicture(std::shared_ptr<ui::Image> picture) {
  cameraPicture() = std::move(picture);
}

void ImagePickerController::setSourceType(ImagePickerControllerSourceType type) {
  sourceType_ = type;
  auto self = sharedFromThisAs<ImagePickerController>();
  std::shared_ptr<ui::ViewController> root;
  if (type == ImagePickerControllerSourceType::camera) {
    root = make<CameraViewController>(self);
  } else {
    root = make<AlbumViewController>(self);
  }
  // Replaces the whole stack, so a crop screen that was open goes away too.
  setViewControllers({root});
}

std::shared_ptr<PhotoCropView> ImagePickerController::visibleCropView() const {
  auto crop = std::dynamic_pointer_cast<CropViewController>(topViewController());
  return crop && crop->isViewLoaded() ? crop->cropView() : nullptr;
}

// Entry point for both the album and the shutter. Without editing the pick ends here, with
// editedImage null and cropRect at its default; with editing it continues in acceptCrop. A null
// picture is ignored and the current screen stays.
void ImagePickerController::choosePicture(std::shared_ptr<ui::Image> picture, const std::string& name) {
  if (!picture) return;
  if (!allowsEditing_) {
    ImagePickerMediaInfo info;
    info.originalImage = std::move(picture);
    info.photoName = name;
    finish(std::move(info));
    return;
  }
  // The crop screen receives only the image, so the name waits here until acceptCrop puts it into
  // the result.
  pendingName_ = name;
  auto self = sharedFromThisAs<ImagePickerController>();
  pushViewControllerAnimated(make<CropViewController>(self, std::move(picture)), true);
}

void ImagePickerController::acceptCrop() {
  // Null when the crop screen is not on top or not loaded, in which case nothing is reported.
  auto crop = visibleCropView();
  if (!crop) return;
  ImagePickerMediaInfo info;
  info.originalImage = crop->image();
  info.editedImage = crop->croppedImage();
  info.cropRect = crop->cropRect();
  info.photoName = pendingName_;
  finish(std::move(info));
}

void ImagePickerController::cancel() {
  // The delegate may release the last outside reference to the picker during the call; this one
  // keeps the object alive until the method returns.
  auto protector = shared_from_this();
  // Locked once into a local, which also keeps the delegate alive through its own callback. A
  // delegate that has been destroyed counts as none.
  auto delegate = pickerDelegate();
  if (delegate) {
    delegate->imagePickerControllerDidCancel(*this);
  } else {
    // A temporary base delegate supplies the default behaviour, so dismissal is written in one
    // place for pickers without a delegate and delegates that do not override it.
    ImagePickerControllerDelegate().imagePickerControllerDidCancel(*this);
  }
}

// The common end of a successful pick, with the same lifetime guards and fallback as cancel. The
// info lives in this call's parameter and is passed by reference, so a delegate that needs it
// later must copy it.
void ImagePickerController::finish(ImagePickerMediaInfo info) {
  auto protector = shared_from_this();
  auto delegate = pickerDelegate();
  if (delegate) {
    delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
  } else {
    ImagePickerControllerDelegate().imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
  }
}

}  // namespace services
