/*
 * Drives the avatar page through the interface, from the tab's icon to picking a picture,
 * uploading it and closing. The loopback server records the uploads and gives queued answers,
 * while the camera state and photo album are replaced through static setters. Time moves by
 * explicit steps of the driver, so the page's delays and transitions have to be advanced before
 * their effects are checked. The results are read from the message shown, the user record, the
 * stored defaults and the requests the server saw.
 */
#include "account/ChangeIconViewController.h"

#include <gtest/gtest.h>

#include <fstream>

#include "account/AccountFixture.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "platform/base/BuildSettings.h"
#include "platform/base/Clock.h"
#include "platform/net/Reachability.h"
#include "platform/services/CaptureDevice.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/pictures/ImageRepresentation.h"

namespace {

namespace fs = std::filesystem;
using services::AuthorizationStatus;
using services::CaptureDevice;
using services::MediaType;

// Adds a photo album with one picture and a reset camera to the account fixture. Both are static
// state shared by the whole process, so they are put back after a test as well as set before it.
class ChangeIconViewControllerTest : public support::AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    CaptureDevice::reset();
    album_ = dataDir_ / "Photos";
    fs::create_directories(album_);
    // The picture is 300 by 200, deliberately not square, so that a square result proves the crop.
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // album is pointed at its directory.
    std::ofstream(album_ / "sea.jpg", std::ios::binary)
        << ui::ImageJPEGRepresentation(*ui::Image::filled(ui::Color::rgb255(40, 110, 200), {300, 200}), 0.9);
    services::PhotoAlbum::setDirectory(album_);
  }
  void TearDown() override {
    // The sheet, album and camera are cleared before the base class takes down the window and
    // server.
    ui::ActionSheet::dismissAllForReset();
    services::PhotoAlbum::setDirectory({});
    services::ImagePickerController::setCameraPicture(nullptr);
    CaptureDevice::reset();
    AccountFixture::TearDown();
  }

  // The avatar page opened from the tab of the logged-in sample user.
  std::shared_ptr<ChangeIconViewController> openPage() {
    logInAs(kUser);
    // Two "1009" refreshes must have reached the server before the icon is tapped. The transition
    // is then run to its end, so that the avatar page can be found as the presented screen.
    showTab(2);
    EXPECT_TRUE(driver().tap("userIcon"));
    driver().advance(ui::ViewController::kTransitionDuration);
    page_ = presented<ChangeIconViewController>();
    return page_;
  }
  // Goes the whole way: button, sheet, picker, picture, and the delay after which the page shows
  // it. A failed ASSERT leaves just this helper and not the calling test, so a test that relies on
  // the picture checks hearImg itself.
  void chooseFromAlbum() {
    ASSERT_TRUE(driver().tap(ChangeIconViewController::kChooseTitle));
    ASSERT_TRUE(driver().tapAlertButton("从手机相册选择"));
    driver().advance(ui::ViewController::kTransitionDuration);
    ASSERT_TRUE(driver().pickPhoto("sea.jpg"));
    driver().advance(ui::ViewController::kTransitionDuration);
    driver().advance(ChangeIconViewController::kShowDelay);
  }
  // Uploads are told apart by their path, not by an operation code as other requests are.
  std::vector<standin::RecordedRequest> uploadRequests() const {
    std::vector<standin::RecordedRequest> found;
    for (const auto& r : server_->requests())
      if (r.path == standin::Server::kUploadPath) found.push_back(r);
    return found;
  }
  // The count is the total since the test began, not the number of new uploads, which is why
  // callers pass a running ++sent. Running until idle afterwards lets the page handle the answer
  // before the test looks at it.
  bool waitForUploads(std::size_t count) {
    const bool seen = runUntil([&] { return uploadRequests().size() >= count; });
    driver().runUntilIdle();
    return seen;
  }

  fs::path album_;
  std::shared_ptr<ChangeIconViewController> page_;
};

TEST_F(ChangeIconViewControllerTest, AnAlbumPictureIsCroppedUploadedAndBecomesTheTabsAvatar) {
  ASSERT_TRUE(openPage());
  EXPECT_EQ(page_->logoStr(), server_->baseAddress() + "/upload/images/head_10086.png");
  expectPicture("avatar_page");
  chooseFromAlbum();
  ASSERT_TRUE(page_->hearImg());
  EXPECT_EQ(page_->hearImg()->size().width, page_->hearImg()->size().height) << "a square crop";
  EXPECT_EQ(page_->iconView()->imageForState(ui::ControlState::normal), page_->hearImg());

  // Taken just before the tap, because the file name is expected to carry the clock's time to the
  // second.
  const std::string stamp = base::formatDate(clock().now(), "yyyyMMddHHmmss");
  ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
  // Has to be checked before the wait, since the button is enabled again once an upload is over.
  EXPECT_FALSE(page_->uploadButton()->isEnabled()) << "one upload at a time";
  ASSERT_TRUE(waitForUploads(1));
  const auto sent = uploadRequests().front();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_TRUE(sent.rejection.empty()) << sent.rejection;
  EXPECT_EQ(sent.formFields.at("type"), "1");
  EXPECT_EQ(sent.formFields.at("userId"), kUser);
  ASSERT_EQ(sent.files.size(), 1u);
  EXPECT_EQ(sent.files[0].name, "imgFile");
  EXPECT_EQ(sent.files[0].fileName, stamp + ".jpg");
  EXPECT_EQ(sent.files[0].contentType, "image/jpeg");
  // FF D8 is the marker that opens a JPEG, so the content matches its declared type.
  EXPECT_EQ(sent.files[0].content.substr(0, 2), "\xFF\xD8");
  EXPECT_TRUE(sent.rawQuery.empty()) << "no signature, token or code on the upload";

  const std::string address = server_->baseAddress() + "/upload/head/10086.jpg";
  EXPECT_EQ(lastMessage(), "上传成功");
  EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), address);
  EXPECT_EQ(defaults().getDefaultHeaderImageUrl().value_or(""), address);
  // Counted before the page closes, so that waiting for one more below means a refresh made after
  // the return to the tab.
  const std::size_t refreshes = server_->requestsWithOpt("1009").size();
  // The page stays up for the close delay after the message, and the closing transition comes on
  // top of it.
  driver().advance(ChangeIconViewController::kCloseDelay);
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presentedScreen());
  // Back on the tab, its avatar is loaded from the new address: the server serves the picture sent, and
  // the tab's refresh of the record names it, so the old face does not come back.
  std::optional<standin::RecordedRequest> served;
  EXPECT_TRUE(runUntil([&] {
    for (const auto& r : server_->requests())
      if (r.path == "/upload/head/10086.jpg") served = r;
    return served.has_value();
  }));
  ASSERT_TRUE(served);
  EXPECT_EQ(served->rejection, "");
  // The refresh rewrites the user record from the server's answer, so the address is checked a
  // second time after it.
  ASSERT_TRUE(waitForRequests("1009", refreshes + 1));
  driver().runUntilIdle();
  EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), address);
}

TEST_F(ChangeIconViewControllerTest, ARefusedUploadSaysWhyAndChangesNothing) {
  ASSERT_TRUE(openPage());
  ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
  EXPECT_EQ(lastMessage(), ChangeIconViewController::kNoPicture);
  // Runs out pending work first; otherwise an upload about to start would be missed by the check
  // for none.
  driver().runUntilIdle();
  EXPECT_TRUE(uploadRequests().empty());

  chooseFromAlbum();
  const std::string before = UserInfoHolder::userInfo()->userImg();
  // The first refusal carries a filename, which must not be taken over. The second has no msg, so
  // the page falls back to its general text.
  struct Case {
    Json answer;
    const char* message;
  };
  // "error" 0, success everywhere else, is a refusal here.
  const Case cases[] = {{Json{{"error", 0}, {"msg", "头像太大"}, {"filename", "/x.jpg"}}, "头像太大"},
                        {Json{{"error", 2}}, "服务器繁忙,请稍后再试"}};
  // Running total of uploads, matching what waitForUploads counts. The attempt without a picture
  // sent nothing, so it starts at 0.
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    server_->enqueue(standin::Server::kUploadPath, {.answer = c.answer});
    ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
    ASSERT_TRUE(waitForUploads(++sent));
    EXPECT_EQ(lastMessage(), c.message);
    EXPECT_TRUE(page_->uploadButton()->isEnabled());
    EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), before);
    EXPECT_FALSE(defaults().getDefaultHeaderImageUrl());
    EXPECT_EQ(page_->iconView()->imageForState(ui::ControlState::normal), page_->hearImg());
    // Lets the time pass after which a successful upload would close the page, to show that a
    // refusal has not scheduled that.
    driver().advance(ChangeIconViewController::kCloseDelay);
    EXPECT_EQ(presentedScreen(), page_);
  }

  // A wrong content type ends the upload without a word.
  ui::MessageHUD::reset();
  // The body alone would be a success, with error -1 and a filename, so the content type is what
  // makes this upload fail.
  server_->enqueue(standin::Server::kUploadPath,
                   {.answer = Json{{"error", -1}, {"filename", "/y.jpg"}}, .contentType = "text/plain"});
  ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
  ASSERT_TRUE(waitForUploads(++sent));
  // No message marks the end here, so the test waits for the button to be enabled again.
  ASSERT_TRUE(runUntil([&] { return page_->uploadButton()->isEnabled(); }));
  EXPECT_TRUE(ui::MessageHUD::history().empty());
  EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), before);
}

TEST_F(ChangeIconViewControllerTest, NoPictureLeavesOverPlainHttpToAnotherHost) {
  ASSERT_TRUE(openPage());
  chooseFromAlbum();
  auto settings = base::BuildSettings::current();
  settings.apiBaseAddress = "http://api.example.com";
  base::BuildSettings::install(settings);
  ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
  // An upload that starts disables the button at once, so an enabled button right after the tap
  // means none was started.
  EXPECT_TRUE(page_->uploadButton()->isEnabled());
  // The server's address is put back so that the second tap can upload to it.
  settings.apiBaseAddress = server_->baseAddress();
  base::BuildSettings::install(settings);
  // The next upload shows that nothing went before it.
  ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
  ASSERT_TRUE(waitForUploads(1));
  EXPECT_EQ(uploadRequests().size(), 1u);
}

TEST_F(ChangeIconViewControllerTest, TheNewAddressIsTakenAsSentOrJoinedToTheServer) {
  struct Case {
    const char* filename;
    std::string want;  // empty: nothing kept, and the user is told the upload failed
  };
  ASSERT_TRUE(openPage());
  chooseFromAlbum();
  const std::string base = server_->baseAddress();
  // A path with a single leading slash is joined to the server address and a full https address is
  // kept. A double slash would name another host, and a path without a slash or an empty name is
  // not accepted either. The failing cases come first: they advance the clock, which would run the
  // close left pending by an earlier success and take the page away from the cases after it.
  const Case cases[] = {{"//evil.example.com/c.jpg", ""},
                        {"upload/head/d.jpg", ""},
                        {"", ""},
                        {"https://img.example.com/a.jpg", "https://img.example.com/a.jpg"},
                        {"/upload/head/b.jpg", base + "/upload/head/b.jpg"}};
  std::size_t sent = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filename);
    // A known old value shows whether a failed upload touched the record.
    UserInfoHolder::userInfo()->setUserImg("old");
    ui::MessageHUD::reset();
    server_->enqueue(standin::Server::kUploadPath,
                     {.answer = Json{{"error", -1}, {"msg", "ok"}, {"filename", c.filename}}});
    ASSERT_TRUE(driver().tap(ChangeIconViewController::kUploadTitle));
    ASSERT_TRUE(waitForUploads(++sent));
    // The button is enabled again after success and failure alike, so this wait serves both kinds
    // of case.
    ASSERT_TRUE(runUntil([&] { return page_->uploadButton()->isEnabled(); }));
    EXPECT_EQ(UserInfoHolder::userInfo()->userImg(), c.want.empty() ? "old" : c.want);
    EXPECT_EQ(lastMessage(), c.want.empty() ? "服务器繁忙,请稍后再试" : "ok");
    if (!c.want.empty()) continue;  // the page closes once the clock runs
    driver().advance(ChangeIconViewController::kCloseDelay);
    driver().advance(ui::ViewController::kTransitionDuration);
    EXPECT_EQ(presentedScreen(), page_) << "a failed upload leaves the page for another try";
  }
}

TEST_F(ChangeIconViewControllerTest, TheCameraAsksForPermissionAndADevice) {
  ASSERT_TRUE(openPage());
  struct Case {
    AuthorizationStatus status;
    bool device;
    const char* want;  // the alert's message, the overlay, or "picker"
  };
  // Refused permission gives the alert even with a camera present, permission without a camera
  // gives a message, and an undecided permission with a camera ends in the picker.
  const Case cases[] = {
      {AuthorizationStatus::denied, true, ChangeIconViewController::kCameraRefused},
      {AuthorizationStatus::restricted, true, ChangeIconViewController::kCameraRefused},
      {AuthorizationStatus::authorized, false, ChangeIconViewController::kNoCamera},
      {AuthorizationStatus::notDetermined, true, "picker"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    CaptureDevice::setAuthorizationStatus(MediaType::video, c.status);
    CaptureDevice::setDeviceAvailable(MediaType::video, c.device);
    ASSERT_TRUE(driver().tap("iconView"));
    ASSERT_TRUE(driver().tapAlertButton("拍照"));
    driver().advance(ui::ViewController::kTransitionDuration);
    // As a std::string the comparisons below look at the text and not at pointers.
    const std::string want = c.want;
    if (want == ChangeIconViewController::kCameraRefused) {
      ASSERT_TRUE(page_->alert());
      EXPECT_EQ(alertTitle(), "提示");
      EXPECT_EQ(ui::AlertView::currentAlert()->message(), want);
      ASSERT_TRUE(driver().tapAlertButton("确定"));
      EXPECT_FALSE(page_->presentedViewController());
    } else if (want == "picker") {
      auto picker =
          std::dynamic_pointer_cast<services::ImagePickerController>(page_->presentedViewController());
      ASSERT_TRUE(picker);
      EXPECT_EQ(picker->sourceType(), services::ImagePickerControllerSourceType::camera);
      EXPECT_TRUE(picker->allowsEditing());
      // Cancelling closes the picker, leaving the bare page for the steps after this case.
      picker->cancel();
      driver().advance(ui::ViewController::kTransitionDuration);
      EXPECT_FALSE(page_->presentedViewController());
      EXPECT_FALSE(page_->hearImg()) << "a cancelled pick leaves no picture";
    } else {
      EXPECT_EQ(lastMessage(), want);
      EXPECT_FALSE(page_->presentedViewController());
    }
  }
  // Without a photo album the album choice does nothing; "取消" does nothing either.
  services::PhotoAlbum::setDirectory(album_ / "missing");
  ASSERT_TRUE(driver().tap("iconView"));
  ASSERT_TRUE(driver().tapAlertButton("从手机相册选择"));
  ASSERT_TRUE(driver().tap("iconView"));
  ASSERT_TRUE(driver().tapAlertButton("取消"));
  driver().advance(ui::ViewController::kTransitionDuration);
  // One check covers both choices, since neither may have presented anything on the page.
  EXPECT_FALSE(page_->presentedViewController());
}

TEST_F(ChangeIconViewControllerTest, ItsLogoutEndsTheSessionAtOnce) {
  ASSERT_TRUE(openPage());
  page_->canceClick();
  // Checked straight after the call, before the server's side is waited for: the local session
  // ends without the answer.
  EXPECT_FALSE(ZHttpService::instance().isLoginStatus());
  // The fallback makes a missing entry fail the check too: the entry has to exist.
  EXPECT_EQ(defaults().getDefaultUserId().value_or("<none>"), "");
  ASSERT_TRUE(waitForRequests("1010"));
  // The request still names the user although the stored id has already been cleared, so the id
  // must be taken before the clearing.
  EXPECT_EQ(server_->requestsWithOpt("1010").back().params.at("userId"), kUser);
  EXPECT_EQ(lastMessage(), "成功");
  driver().advance(ui::ViewController::kTransitionDuration);
  EXPECT_FALSE(presented<ChangeIconViewController>());
}

}  // namespace
