#pragma once

#include <memory>
#include <string>

#include "platform/services/PhotoAlbum.h"
#include "platform/services/PhotoCropView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"

namespace services {

class ImagePickerController;

enum class ImagePickerControllerSourceType { photoLibrary, camera, savedPhotosAlbum };

// What a finished pick hands over.
struct ImagePickerMediaInfo {
  static constexpr const char* kMediaTypeImage = "public.image";
  std::string mediaType = kMediaTypeImage;
  std::shared_ptr<ui::Image> originalImage;
  // With editing allowed: the square the user chose, and where it lies in the original (in its points).
  std::shared_ptr<ui::Image> editedImage;
  ui::Rect cropRect;
  // The album picture's file name; empty for a photo taken with the camera.
  std::string photoName;
};

// Hears the end of a pick. Without a delegate, or when the delegate keeps these, the picker dismisses
// itself, as on the phone.
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                  const ImagePickerMediaInfo& info);
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker);
};

// The platform's image picker, presented by a screen. Its sources: the photo album (a folder of pictures,
// PhotoAlbum) shown as a grid of thumbnails, and the camera, which this machine does not have
// (CaptureDevice answers whether there is one and what the user allowed; a test may give the device one,
// and its shutter then takes the picture set with setCameraPicture). With editing allowed, a chosen
// picture goes to a square crop the user moves and scales, accepted with "选取"; "取消" on the crop goes
// back. "取消" on the album or the camera cancels the pick.
class ImagePickerController : public ui::NavigationController {
 public:
  static constexpr const char* kAlbumTitle = "照片";
  static constexpr const char* kCropTitle = "移动和缩放";
  static constexpr const char* kCancelTitle = "取消";
  static constexpr const char* kChooseTitle = "选取";
  static constexpr const char* kShutterTitle = "拍照";
  static constexpr const char* kEmptyAlbumText = "没有照片";
  static constexpr const char* kNoCameraAccessText = "请在设备的设置中允许访问相机";
  static constexpr int kColumns = 4;
  static constexpr double kSpacing = 2;

  static std::shared_ptr<ImagePickerController> create();
  ImagePickerController() = default;

  // The album is available when its folder is there; the camera when the device has one.
  static bool isSourceTypeAvailable(ImagePickerControllerSourceType type);
  // What the camera stand-in's shutter takes; a plain grey 640 × 480 picture unless a test sets one.
  static void setCameraPicture(std::shared_ptr<ui::Image> picture);

  ImagePickerControllerSourceType sourceType() const { return sourceType_; }
  // Set before presenting; picks the first screen.
  void setSourceType(ImagePickerControllerSourceType type);
  bool allowsEditing() const { return allowsEditing_; }
  void setAllowsEditing(bool allows) { allowsEditing_ = allows; }
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ImagePickerControllerDelegate> pickerDelegate() const { return delegate_.lock(); }

  // The crop of the screen on top, when it is the crop screen.
  std::shared_ptr<PhotoCropView> visibleCropView() const;

  // The screens' steps.
  void choosePicture(std::shared_ptr<ui::Image> picture, const std::string& name);
  void acceptCrop();
  void cancel();

 private:
  void finish(ImagePickerMediaInfo info);

  ImagePickerControllerSourceType sourceType_ = ImagePickerControllerSourceType::photoLibrary;
  bool allowsEditing_ = false;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  std::string pendingName_;
};

}  // namespace services
