/*
 * Takes a feedback text from the user and sends it. The submit button calls cancelLogin, which
 * checks the login and the text before it asks the server; the answer comes back through the
 * delegate methods. The button's enabled state is the lock against double sending: it goes off
 * just before the request, comes back on after a refusal or failure, and stays off after success.
 * Leaving, by the arrow or after success, pops the form from the navigation controller that pushed
 * it.
 */
#include "content/IdeaFeedbackVCtr.h"

#include "content/ContentLook.h"
#include "core/api/ServerReply.h"
#include "core/session/ZHttpService.h"
#include "platform/base/Text.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/Control.h"
#include "shell/ScreenFactory.h"

std::shared_ptr<IdeaFeedbackVCtr> IdeaFeedbackVCtr::create() {
  return ui::ViewController::make<IdeaFeedbackVCtr>();
}

void IdeaFeedbackVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<IdeaFeedbackVCtr> weak = sharedFromThisAs<IdeaFeedbackVCtr>();
  // Held weakly, because the arrow is itself held by this screen.
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->backClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
  initContentView();
}

void IdeaFeedbackVCtr::initContentView() {
  auto self = sharedFromThisAs<IdeaFeedbackVCtr>();
  const double width = view()->bounds().width();

  // Behind everything: a tap beside the text closes the keyboard.
  auto background = std::make_shared<ui::Control>(view()->bounds());
  background->addTarget(self, &IdeaFeedbackVCtr::controlAction, ui::ControlEvents::touchUpInside);
  view()->addSubview(background);

  describeText_ = HMTextView::create(ui::Rect(0, 30, width, 100));
  describeText_->setBackgroundColor(ui::Color::whiteColor());
  describeText_->setPlacehoder(kPlaceholder);
  // Makes this screen decide on each edit, which is how the return key can close the keyboard.
  describeText_->setDelegate(self);
  describeText_->layer().setBorderWidth(1);
  describeText_->layer().setBorderColor(ui::Color::rgb255(0xB4, 0xB4, 0xB4));
  view()->addSubview(describeText_);

  // The text box ends at 130, so the button starts at 180; in a view 320 wide it is 220 wide.
  submitButton_ = ui::Button::create(ui::Rect(50, describeText_->frame().maxY() + 50, width - 100, 45));
  submitButton_->setBackgroundColor(ContentLook::brandRed());
  submitButton_->setTitleForState(kSubmitTitle, ui::ControlState::normal);
  submitButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  submitButton_->addTarget(self, &IdeaFeedbackVCtr::cancelLogin, ui::ControlEvents::touchUpInside);
  view()->addSubview(submitButton_);
}

void IdeaFeedbackVCtr::cancelLogin() {
  // A message on its way (or already sent) is not sent again.
  if (!submitButton_->isEnabled()) return;
  // Asked before the text is looked at. The typed text stays in the box, but nothing is sent after
  // the login by itself: the user has to press the button again.
  if (ZHttpService::isNotLogin()) {
    presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(
                                                ScreenFactory::make(ScreenFactory::Screen::login)),
                                            true);
    return;
  }
  const std::string text = describeText_->text();
  // Only a text of length zero is stopped here; spaces count as text.
  if (text.empty()) {
    ui::MessageHUD::showErrorWithStatus(kEmptyText);
    return;
  }
  // Made at the first sending and reused when the user tries again after a failure.
  if (!requestClient_) {
    requestClient_ = NetWorkClient::create();
    requestClient_->setDelegate(sharedFromThisAs<IdeaFeedbackVCtr>());
  }
  // The server takes the text escaped for an address, then escaped again as every value on the road is:
  // ampersands, equals signs, question marks and slashes stay as written in the first escaping.
  submitButton_->setEnabled(false);
  // With the first escaping, "a b&c" is handed over as "a%20b&c".
  requestClient_->requestGetWithParameters(ContentLook::kServicesPath,
                                           {{"OPT", kOpt}, {"content", base::escapeRFC2396(text)}});
}

void IdeaFeedbackVCtr::controlAction() {
  // Looks at the direct subviews only, which is enough while the text box is added straight to the
  // view. For the background and the button the cast gives null and they are passed over.
  for (const auto& subview : view()->subviews()) {
    if (auto text = std::dynamic_pointer_cast<HMTextView>(subview)) text->resignFirstResponder();
  }
}

void IdeaFeedbackVCtr::backClick() {
  // Popping may release the last other reference to this screen, so one is held until the method
  // returns.
  auto protector = shared_from_this();
  // Popping is the whole way back: the help centre under the form stays open.
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

bool IdeaFeedbackVCtr::textViewShouldChangeTextInRangeReplacementText(
    const std::shared_ptr<ui::TextView>& textView, ui::Range, const std::string& text) {
  // A typed return arrives as exactly "\n": it closes the keyboard and is kept out of the text.
  // Pasted text with a line break among other characters does not match and goes in.
  if (text == "\n") {
    textView->resignFirstResponder();
    return false;
  }
  return true;
}

void IdeaFeedbackVCtr::httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>&,
                                                                       const std::shared_ptr<net::Task>&,
                                                                       const Json& object) {
  // A refused text stays in the box, and the button comes back on, so the user can change it and
  // send again.
  if (!ServerReply::isSuccess(object)) {
    submitButton_->setEnabled(true);
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(object));
    return;
  }
  // The button stays off: the form is leaving, and a sent text is not sent again.
  ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
  describeText_->setText("");
  // Needed as in backClick: the pop can drop the last outside reference while this callback is
  // still running.
  auto protector = shared_from_this();
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void IdeaFeedbackVCtr::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                   const std::shared_ptr<net::Task>&,
                                                                   const net::HttpError&) {
  // Without this the form could not be sent again after a failed request. No message is shown
  // here, and the text is kept.
  submitButton_->setEnabled(true);
}

void IdeaFeedbackVCtr::networkError() {
  // Unlocks the button as after a failed request, but also tells the user that there is no
  // network.
  submitButton_->setEnabled(true);
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
