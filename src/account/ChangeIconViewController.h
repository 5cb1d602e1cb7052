#pragma once

#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/net/HttpSession.h"
#include "platform/services/ImagePickerController.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/Button.h"

// The avatar page "更换头像": a picture from the camera or the photo album, cropped square, shown on the
// round avatar and uploaded with "上 传" as a multipart POST of its own to "/app/uploadUserPhoto"
// (answered in JSON labelled "text/html", where "error" -1 is success). One upload per tap: "上 传" is
// off while an upload is on the wire. A successful upload puts the new address into the user record
// and the store even when the page has gone meanwhile.
class ChangeIconViewController : public ui::ViewController,
                                 public ui::ActionSheetDelegate,
                                 public ui::AlertViewDelegate,
                                 public services::ImagePickerControllerDelegate,
                                 public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "更换头像";
  static constexpr const char* kUploadPath = "/app/uploadUserPhoto";
  static constexpr const char* kChooseTitle = "选择图片";
  static constexpr const char* kUploadTitle = "上 传";
  static constexpr const char* kCameraRefused = "请在设备的设置-隐私-相机中允许访问相机。";
  static constexpr const char* kNoCamera = "该设备没有摄像头";
  static constexpr const char* kNoPicture = "请选择图片";
  static constexpr double kJpegQuality = 0.5;
  static constexpr double kShowDelay = 0.5;
  static constexpr double kCloseDelay = 0.6;

  static std::shared_ptr<ChangeIconViewController> create();

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void changeIconClick();
  void saveImage(const std::shared_ptr<ui::Image>& image);
  void yesCLick();
  void backClick();
  // Logs out from this page; no control of the page sends it.
  void canceClick();

  const std::string& logoStr() const { return logoStr_; }
  const std::shared_ptr<ui::Image>& hearImg() const { return hearImg_; }
  const std::shared_ptr<ui::Button>& iconView() const { return iconView_; }
  const std::shared_ptr<ui::Button>& uploadButton() const { return uploadButton_; }
  const std::shared_ptr<ui::AlertView>& alert() const { return alert_; }

  void actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(
      services::ImagePickerController& picker, const services::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(services::ImagePickerController& picker) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initData();
  void initView();
  void openPicker(services::ImagePickerControllerSourceType source);
  void takePhoto();
  // `kept`: the answer's new address went into the record and the store.
  void uploadFinished(const Json* answer, bool kept);

  std::string logoStr_;
  std::shared_ptr<ui::Image> hearImg_;
  std::shared_ptr<ui::Button> iconView_;
  std::shared_ptr<ui::Button> uploadButton_;
  std::shared_ptr<ui::AlertView> alert_;
  std::shared_ptr<net::HttpSession> uploadSession_;
  std::shared_ptr<NetWorkClient> requestClient2_;
};
