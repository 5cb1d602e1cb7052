/*
 * Lets the user draw a pattern, asks for it again and stores it when both drawings match. Loading
 * builds the bar, the prompt and the grid; after that the grid drives the flow by reporting each
 * finished drawing to its delegate, this class. passwordArr_ carries the state between drawings:
 * empty means a first drawing is awaited, one entry means its repetition is. Subclasses supply the
 * bar and, in setSuccess(), the way out.
 */
#include "user/GestureSetViewController.h"

#include "core/session/AppDefaultUtil.h"
#include "core/session/UserInfo.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "user/GestureLockAttempts.h"
#include "user/UserScreenKit.h"

void GestureSetViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initView();
  initData();
}

void GestureSetViewController::applyBar(const std::string& title) {
  setTitle(title);
  // Only the tint and the titles: the bar stays translucent, so the grid and the caption, laid out for
  // the whole screen, lie where they are meant to.
  view()->setBackgroundColor(UserScreenKit::brandRed());
  if (auto navigation = navigationController()) {
    auto bar = navigation->navigationBar();
    bar->setBarTintColor(UserScreenKit::brandRed());
    bar->setTitleTextAttributes(
        ui::TextAttributes{ui::Font::fontWithNameSize("Arial-BoldMT", 18), ui::Color::whiteColor(), {}});
  }
}

// For a 320-point width, a height of 480 gives 265, 53, 10 and 53, and a height of 568 gives 314,
// 48, 30 and 48.
ui::EdgeInsets GestureSetViewController::gridInsets(double w, double h) const {
  // The unlock screen's grid, 20 points higher.
  if (h == 480) return {h / 2 + 25, 0.15 * w + 5, 10, 0.15 * w + 5};
  return {h / 2 + 30, 0.15 * w, 30, 0.15 * w};
}

std::string GestureSetViewController::patternAccount() const {
  return UserInfoHolder::userInfo()->userName();
}

void GestureSetViewController::initView() {
  auto root = view();
  const double w = root->frame().width();
  const double h = root->frame().height();
  const ui::Font font = ui::Font::fontWithNameSize("Verdana-Bold", 15);

  againLabel_ = ui::Label::create(ui::Rect(0, 140, w, 30));
  againLabel_->setFont(font);
  againLabel_->setTextColor(ui::Color::whiteColor());
  againLabel_->setTextAlignment(ui::TextAlignment::center);
  againLabel_->setTag(kAgainLabelTag);
  root->addSubview(againLabel_);

  // The view is as large as the screen but sits 90 points higher, so the insets count from above
  // the visible top. At a height of 568 the top inset of 314 puts the grid's upper edge at 224 on
  // screen, below the prompt.
  lockView_ = GestureLockView::create(ui::Rect(0, -90, root->bounds().width(), root->bounds().height()));
  lockView_->setNormalGestureNodeImage(ui::Image::named("gesture_node_normal"));
  lockView_->setSelectedGestureNodeImage(ui::Image::named("gesture_node_selected1"));
  lockView_->setLineColor(ui::Color::whiteColor().withAlpha(0.5));
  lockView_->setLineWidth(8);
  // Needs the controller to be owned by a shared pointer already, so this cannot run from a
  // constructor.
  lockView_->setDelegate(std::dynamic_pointer_cast<GestureSetViewController>(shared_from_this()));
  lockView_->setContentInsets(gridInsets(w, h));
  root->addSubview(lockView_);

  if (showsCaption()) {
    auto caption = ui::Label::create(ui::Rect(0, h - 70, w, 30));
    caption->setText("手势密码将在您开启程序时启动");
    caption->setFont(font);
    caption->setTextColor(ui::Color::whiteColor());
    caption->setTextAlignment(ui::TextAlignment::center);
    root->addSubview(caption);
  }
}

void GestureSetViewController::initData() {
  passwordArr_.clear();
}

void GestureSetViewController::gestureLockViewDidEndWithPasscode(GestureLockView&,
                                                                 const std::string& passcode) {
  // "0,1,2" has 5 characters and is refused. The list stays untouched, so a good first drawing
  // still waits for its repetition.
  if (passcode.size() < kShortestPasscode) {
    againLabel_->setText(kTooShort);
    shakeAnimationForView(*againLabel_);
    return;
  }
  // Inserted at the front: index 0 is the drawing just made, index 1 the one before it.
  passwordArr_.insert(passwordArr_.begin(), passcode);
  if (passwordArr_.size() == 1) {
    againLabel_->setText(kAgain);
    return;
  }
  if (passwordArr_[0] == passwordArr_[1]) {
    // Stored before setSuccess(), which may close the screen.
    AppDefaultUtil::sharedInstance().setGesturesPasswordWithAccountGesturesPassword(patternAccount(),
                                                                                    passwordArr_[0]);
    // A new pattern starts with all its tries.
    GestureLockAttempts::reset();
    setSuccess();
    return;
  }
  againLabel_->setText(kMismatch);
  shakeAnimationForView(*againLabel_);
  // Both drawings are dropped, so the next one counts as a first: after A, B, the user must draw B
  // twice more to set B.
  passwordArr_.clear();
}

void GestureSetViewController::shakeAnimationForView(ui::View& view) {
  UserScreenKit::shake(view);
}
