/*
 * Shows one welfare item: a picture on top, description cards below it, and a bottom bar with
 * three figures and a button that takes the item. Loading the view builds the fixed parts and then
 * requests the item; its answer fills the figures, sets the button and lays out the cards. A tap
 * sends a second request, whose success turns the button into its taken state. Both requests reach
 * the controller through weak pointers, so an answer that comes after it is gone changes nothing
 * on the screen.
 */
#include "content/WelfareDetailsVCtr.h"

#include <nlohmann/json.hpp>

#include "content/ContentLook.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/web/ImageViewWebCache.h"
#include "shell/ScreenFactory.h"

namespace {

// The gap separates one card from the next, while the padding lies inside a card, on all four
// sides of its text.
constexpr double kCardGap = 10;
constexpr double kCardPadding = 8;

}  // namespace

std::shared_ptr<WelfareDetailsVCtr> WelfareDetailsVCtr::create() {
  return ui::ViewController::make<WelfareDetailsVCtr>();
}

// The title, picture address and item id are read while this runs, so they have to be set before
// the view loads.
void WelfareDetailsVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedFromThisAs<WelfareDetailsVCtr>();
  std::weak_ptr<WelfareDetailsVCtr> weak = self;
  ContentLook::applyBar(*this, titleName_, [weak] {
    if (auto s = weak.lock()) s->butClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
  const auto bounds = view()->bounds();
  const double width = bounds.width();

  topView_ = ui::ImageView::create(ui::Rect(0, 0, width, kPictureHeight));
  ui::ImageViewWebCache::setImageWithURL(topView_, absoluteServerAddress(mainImg_),
                                         ui::Image::named("gonggong"));
  view()->addSubview(topView_);

  bottomView_ = ui::View::create(ui::Rect(0, bounds.height() - kBarHeight, width, kBarHeight));
  // The flexible top margin keeps the bar at the bottom edge when the view changes height.
  bottomView_->setAutoresizingMask(ui::Autoresizing::flexibleTopMargin);
  view()->addSubview(bottomView_);
  // Three figures and the button share the bar equally: a width of 320 gives 80 each, with the
  // button starting at 240.
  const double quarter = width / 4;
  lLabel_ = TBLabel::create(ui::Rect(0, 0, quarter, kBarHeight));
  bLabel_ = TBLabel::create(ui::Rect(quarter, 0, quarter, kBarHeight));
  rLabel_ = TBLabel::create(ui::Rect(2 * quarter, 0, quarter, kBarHeight));
  button_ = ui::Button::create(ui::Rect(3 * quarter, 0, quarter, kBarHeight));
  button_->setBackgroundColor(ContentLook::brandRed());
  button_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{lLabel_, bLabel_, rLabel_, button_})
    bottomView_->addSubview(v);
  button_->addTarget(self, &WelfareDetailsVCtr::buttonSender, ui::ControlEvents::touchUpInside);
  // The button offers nothing until the item says whether it was taken.
  button_->setEnabled(false);
  // Requested last, because the answer writes to the labels and the button and places cards below
  // the bar, so all of these must exist by then.
  requestData();
}

// The loading HUD is taken down here too, since the screen can be left before the item has been
// answered.
void WelfareDetailsVCtr::viewWillDisappear(bool animated) {
  ui::ViewController::viewWillDisappear(animated);
  HudShortcuts::hideHUDForView(view());
}

void WelfareDetailsVCtr::butClick() {
  // Dismissing may drop the last outside reference to the controller, so this local one keeps it
  // alive until the method returns.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void WelfareDetailsVCtr::requestData() {
  HudShortcuts::showMessageToView(kLoadingText, view());
  std::weak_ptr<WelfareDetailsVCtr> weak = sharedFromThisAs<WelfareDetailsVCtr>();
  // Shared by both failure paths. Neither touches the button, which therefore stays disabled when
  // the item could not be loaded.
  const auto hide = [weak] {
    if (auto s = weak.lock()) HudShortcuts::hideHUDForView(s->view());
  };
  // The client leaves out an empty user id, as the item is also shown to nobody in particular.
  requestClient_ = ServiceCall::send(
      {{"OPT", kItemOpt}, {"userId", UserInfoHolder::userInfo()->userId()}, {"benefitId", ID_}},
      {.answered =
           [weak](const Json& answer) {
             if (auto s = weak.lock()) s->itemAnswered(answer);
           },
       .failed = hide,
       .unreachable =
           [hide] {
             hide();
             ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
           }});
}

void WelfareDetailsVCtr::itemAnswered(const Json& answer) {
  HudShortcuts::hideHUDForView(view());
  if (!ServerReply::isSuccess(answer)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    return;
  }
  const Json& list = base::objectOf(answer, "list");
  const auto figure = [&](TBLabel& label, const char* key, const char* caption) {
    label.tLabel()->setText(base::textOf(list, key));
    label.bLabel()->setText(caption);
  };
  figure(*lLabel_, "remainderReward", "剩余红包");
  figure(*bLabel_, "onTaskNum", "已领人数");
  figure(*rLabel_, "onFinshNum", "已完成");
  // Only the text "0" counts as already taken; with any other value the button is enabled for a
  // take.
  if (base::textOf(list, "isReveice") == "0") {
    showTaken();
  } else {
    button_->setTitleForState(kTake, ui::ControlState::normal);
    button_->setBackgroundColor(ContentLook::brandRed());
    button_->setEnabled(true);
  }
  showDescriptions(base::listOf(answer, "list2"));
}

void WelfareDetailsVCtr::showDescriptions(const Json& list) {
  // The cards of an earlier answer are removed first, so showing a new list replaces them instead
  // of stacking on top.
  for (const auto& card : descriptionCards_) card->removeFromSuperview();
  descriptionCards_.clear();
  // The 30 is the side margin of 15 taken twice: a view 320 wide gives cards of 290 and, after
  // padding, text of 274.
  const double width = view()->bounds().width() - 30;
  double top = kDescriptionsTop;
  // Each description has a card of its own, below the one before, so that none covers another.
  for (const auto& item : list) {
    auto label = ui::Label::create();
    label->setNumberOfLines(0);
    label->setFont(ui::Font::systemFontOfSize(14));
    label->setText(base::textOf(item, "task_Description"));
    const double textWidth = width - 2 * kCardPadding;
    // The width is fixed and the height limit generous, so the label wraps and reports the height
    // its text needs.
    const double height = label->sizeThatFits(ui::Size{textWidth, 9999}).height;
    label->setFrame(ui::Rect(kCardPadding, kCardPadding, textWidth, height));
    auto card = ui::View::create(ui::Rect(15, top, width, height + 2 * kCardPadding));
    card->setBackgroundColor(ui::Color::whiteColor());
    card->layer().setCornerRadius(4);
    card->addSubview(label);
    // Inserting below the bar lets a long list run behind it, leaving the figures and the button
    // visible.
    view()->insertSubviewBelowSubview(card, bottomView_);
    descriptionCards_.push_back(card);
    // The next card starts from this one's bottom edge: a text 34 high makes a card of 50, so the
    // top moves down by 60.
    top = card->frame().maxY() + kCardGap;
  }
}

void WelfareDetailsVCtr::showTaken() {
  button_->setTitleForState(kTaken, ui::ControlState::normal);
  button_->setBackgroundColor(ui::Color::rgb255(0xD2, 0xD2, 0xD2));
  button_->setEnabled(false);
}

void WelfareDetailsVCtr::buttonSender() {
  // Without a login the tap only presents the login screen and ends there; no take is sent.
  if (ZHttpService::isNotLogin()) {
    presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(
                                                ScreenFactory::make(ScreenFactory::Screen::login)),
                                            true);
    return;
  }
  if (requestClient1_ && !requestClient1_->isFinished()) return;
  std::weak_ptr<WelfareDetailsVCtr> weak = sharedFromThisAs<WelfareDetailsVCtr>();
  // Every outcome enables the button again first. The returned pointer is null once the controller
  // is gone, and otherwise keeps it alive while the answer is handled.
  const auto done = [weak] {
    auto s = weak.lock();
    if (s) s->button_->setEnabled(true);
    return s;
  };
  // A take on its way is not sent twice.
  button_->setEnabled(false);
  requestClient1_ = ServiceCall::send(
      {{"OPT", kTakeOpt}, {"benefitId", ID_}, {"userId", UserInfoHolder::userInfo()->userId()}},
      {.answered =
           [done](const Json& answer) {
             if (auto s = done()) s->takeAnswered(answer);
           },
       .failed = [done] { done(); },
       .unreachable =
           [done] {
             done();
             ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
           }});
}

// Runs after the button has been enabled again, so a refusal leaves it ready for another try.
void WelfareDetailsVCtr::takeAnswered(const Json& answer) {
  if (!ServerReply::isSuccess(answer)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    return;
  }
  ui::MessageHUD::showSuccessWithStatus(base::textOf(answer, "msg"));
  // Has to follow that enabling, as it disables the button once more, now with the taken title and
  // a grey background.
  showTaken();
}
