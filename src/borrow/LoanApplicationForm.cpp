/*
 * Styles the wizard's screens and checks their inputs, and carries the last step's submission from
 * tap to answer. A concrete form asks mayStartSubmission, then runs passesChecks, extends the map
 * from commonParameters and passes it to sendApplication. From there submitting_ and the submit
 * button stay locked until one of the HTTP callbacks runs endSubmitting. A refusal or an error
 * leaves the form open for another try, while an accepted application dismisses the wizard.
 */
#include "borrow/LoanApplicationForm.h"

#include <algorithm>

#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "core/session/ZHttpService.h"
#include "core/widgets/HudShortcuts.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/NavigationBar.h"
#include "platform/ui/views/NavigationItem.h"
#include "shell/NavigationLook.h"
#include "shell/ScreenFactory.h"

void applyWizardLook(ui::ViewController& screen, const std::string& title, ui::BarButtonItem::Action back) {
  screen.setTitle(title);
  // The bar belongs to the navigation controller, so a screen styled before it is inside one gets
  // its title and back item but no bar look.
  if (auto navigation = screen.navigationController()) {
    applyNavigationLook(*navigation->navigationBar(), ui::Font::fontWithNameSize("Arial-BoldMT", 18), true);
  }
  screen.view()->setBackgroundColor(ui::Color::rgb255(0xF1, 0xEE, 0xEA));
  auto item = backArrowItem(std::move(back));
  item->setTag(1);
  screen.navigationItem()->setLeftBarButtonItem(item);
}

void applyWizardSegmentLook(ui::SegmentedControl& control) {
  const ui::Color red = ui::Color::rgb255(0xBF, 0x2E, 0x2E);
  control.setBackgroundColor(ui::Color::whiteColor());
  control.setTintColor(red);
  control.layer().setBorderWidth(1);
  control.layer().setBorderColor(red);
  ui::TextAttributes normal;
  normal.color = ui::Color::lightGrayColor();
  control.setTitleTextAttributesForState(normal, ui::ControlState::normal);
  ui::TextAttributes selected;
  selected.color = ui::Color::whiteColor();
  control.setTitleTextAttributesForState(selected, ui::ControlState::selected);
}

// The caller's list is built before the call, so each condition in it is evaluated even when an
// earlier one failed; the order decides only which message is shown. An empty list passes.
bool passesChecks(std::initializer_list<FormCheck> checks) {
  for (const FormCheck& check : checks) {
    if (check.failed) {
      ui::MessageHUD::showErrorWithStatus(check.message);
      return false;
    }
  }
  return true;
}

bool DigitsOnlyFieldDelegate::isDigits(const std::string& text) {
  // all_of is true for an empty range, so the empty replacement of a deletion is accepted; "12a"
  // is refused as a whole, not cut down to "12".
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool DigitsOnlyFieldDelegate::textFieldShouldChangeCharactersInRangeReplacementString(
    const std::shared_ptr<ui::TextField>&, ui::Range, const std::string& string) {
  return isDigits(string);
}

bool DigitsOnlyFieldDelegate::textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) {
  if (textField) textField->resignFirstResponder();
  return true;
}

bool LoanApplicationForm::textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) {
  if (textField) textField->resignFirstResponder();
  return true;
}

bool LoanApplicationForm::textViewShouldChangeTextInRangeReplacementText(
    const std::shared_ptr<ui::TextView>& textView, ui::Range, const std::string& text) {
  // Only a replacement that is exactly one newline counts as the return key; pasted text with a
  // newline inside it is inserted as it stands.
  if (text != "\n") return true;
  if (textView) textView->resignFirstResponder();
  return false;
}

void LoanApplicationForm::applyFormLook(const std::string& title) {
  applyWizardLook(*this, title,
                  ui::BarButtonItem::targetAction(sharedFromThisAs<LoanApplicationForm>(),
                                                  &LoanApplicationForm::popForm));
}

void LoanApplicationForm::popForm() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

bool LoanApplicationForm::mayStartSubmission() {
  // A repeated tap ends here without a message, before the login test, so it can neither send
  // twice nor open the login screen during a submission.
  if (submitting_) return false;
  if (ZHttpService::isNotLogin()) {
    ui::MessageHUD::showErrorWithStatus(kLoginFirst);
    presentLogin();
    return false;
  }
  return true;
}

void LoanApplicationForm::presentLogin() {
  presentViewController(
      ui::NavigationController::initWithRootViewController(ScreenFactory::make(ScreenFactory::Screen::login)),
      true);
}

Params LoanApplicationForm::commonParameters(const std::string& guaranteeType) const {
  // Without a user record the id goes out empty. Each address is province and city joined with no
  // separator: "江苏" and "南京" give "江苏南京".
  const auto user = UserInfoHolder::userInfo();
  // No ids of places or of the education level: the server takes their names.
  return Params{{"OPT", "3001"},
                {"id", user ? user->userId() : std::string()},
                {"name", handOver_.userName},
                {"id_number", handOver_.IDName},
                {"phone", handOver_.phoneName},
                {"account_address", handOver_.province + handOver_.city},
                {"residential_address", handOver_.province1 + handOver_.city1},
                {"max_education", handOver_.educationState1},
                {"gender", std::to_string(handOver_.sexState)},
                {"marital_status", std::to_string(handOver_.marriageState)},
                {"is_real", std::to_string(handOver_.houseState)},
                {"is_car", std::to_string(handOver_.carState)},
                {"loan_use", handOver_.borrowUsage},
                {"loan_amount", handOver_.money},
                {"period", handOver_.deadline},
                {"g_type", guaranteeType}};
}

void LoanApplicationForm::sendApplication(const Params& parameters) {
  // The lock is set before the request goes out, so an answer delivered while send is still
  // running finds it set and endSubmitting can release it.
  submitting_ = true;
  if (submitButton_) submitButton_->setEnabled(false);
  view()->endEditing(true);
  HudShortcuts::showMessageToView(kSending, view());
  InvestCommon::send(requestClient_, sharedFromThisAs<LoanApplicationForm>(), parameters);
}

void LoanApplicationForm::endSubmitting() {
  submitting_ = false;
  if (submitButton_) submitButton_->setEnabled(true);
  // viewIfLoaded does not create the view; view() could load it just to remove an overlay.
  HudShortcuts::hideHUDForView(viewIfLoaded());
}

void LoanApplicationForm::httpResponseSuccessDataTaskDidSuccessWithObject(
    const std::shared_ptr<NetWorkClient>&, const std::shared_ptr<net::Task>&, const Json& object) {
  // Unlocking comes before the answer is judged, so a refused application can be sent again at
  // once.
  endSubmitting();
  if (!ServerReply::isSuccess(object)) {
    // Refused: every input stays as it was, for another try.
    InvestCommon::showFailure(object);
    return;
  }
  ui::MessageHUD::showSuccessWithStatus(base::textOf(object, "msg"));
  // The application is made: the whole wizard goes, with the navigation controller it was presented in.
  auto protector = shared_from_this();
  // The dismissal can release the last outside owner of this form; protector keeps the object
  // alive until the method returns.
  dismissViewController(true);
}

void LoanApplicationForm::httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>&,
                                                                      const std::shared_ptr<net::Task>&,
                                                                      const net::HttpError&) {
  endSubmitting();
}

void LoanApplicationForm::networkError() {
  endSubmitting();
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}
