/*
 * Builds the step-2 form and passes its answers to one of three step-3 forms. viewDidLoad lays out
 * the rows; tapping a choice row opens an action sheet, whose callback stores the picked index as
 * a string code. Picking a guarantee goes straight on to openGuaranteeForm, while the bottom
 * button reaches the same method after a full check. That method builds the form, fills its
 * hand-over and leaves the push to didSelectViewControler, which checks the purpose and both
 * numbers. The two codes stay unset until a pick is made, and the fields and labels are null until
 * viewDidLoad has run.
 */
#include "borrow/BorrowMoneyVCtr.h"

#include <iterator>

#include "borrow/ChattelMortgageVCtr.h"
#include "borrow/GuaranteeViewController.h"
#include "borrow/PropertyMortgageVCtr.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"

namespace {

constexpr double kRowHeight = 45;
// The largest number let through is 999999999, which fits a signed 32-bit integer.
constexpr std::size_t kLongestNumber = 9;

ui::Color lineColor() {
  return ui::Color::rgb255(0xD2, 0xD2, 0xD2);
}

std::shared_ptr<ui::View> line(double x, double y, double width) {
  auto view = ui::View::create(ui::Rect(x, y, width, 0.5));
  view->setBackgroundColor(lineColor());
  return view;
}

std::shared_ptr<ui::Label> caption(const char* text, double y) {
  auto label = ui::Label::create(ui::Rect(15, y, 100, kRowHeight));
  label->setText(text);
  return label;
}

// The codes are positions in kGuarantees, so reordering that array means reordering these cases.
// Null stands for no known choice, and openGuaranteeForm stops on it.
std::shared_ptr<LoanApplicationForm> formOfGuarantee(int code) {
  switch (code) {
    case 0:
      return GuaranteeViewController::create();
    case 1:
      return PropertyMortgageVCtr::create();
    case 2:
      return ChattelMortgageVCtr::create();
    default:
      return nullptr;
  }
}

}  // namespace

std::shared_ptr<BorrowMoneyVCtr> BorrowMoneyVCtr::create() {
  return ui::ViewController::make<BorrowMoneyVCtr>();
}

// The order of the tests matters. Empty text must go first, because front() needs a character and
// the search for a non-zero would report empty text as zero. "000" is caught as zero before the
// leading-zero test, "012" gets the leading-zero text, and "1234567890" with its ten digits is too
// long.
const char* BorrowMoneyVCtr::refusalOfNumber(const std::string& text, const NumberTexts& texts) {
  if (text.empty()) return texts.none;
  if (!isDigits(text)) return texts.notWhole;
  if (text.find_first_not_of('0') == std::string::npos) return texts.zero;
  if (text.front() == '0') return texts.leadingZero;
  if (text.size() > kLongestNumber) return texts.tooLong;
  return nullptr;
}

void BorrowMoneyVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = sharedFromThisAs<BorrowMoneyVCtr>();
  applyWizardLook(*this, kTitle, ui::BarButtonItem::targetAction(self, &BorrowMoneyVCtr::backClick));
  const double width = view()->bounds().width();

  // Added first so that it lies beneath the rows; a tap that no row takes lands here and puts the
  // keyboard away.
  auto background = std::make_shared<ui::Control>(view()->bounds());
  background->addTarget(self, &BorrowMoneyVCtr::controlAction, ui::ControlEvents::touchUpInside);
  view()->addSubview(background);

  borrowUsage1_ = choiceRow(0, "借款用途", &BorrowMoneyVCtr::buttonChoose, usageButton_);

  // Starting half a point left of the view and being one point wider pushes the side borders off
  // screen, so the top and bottom borders remain visible.
  auto panel = ui::View::create(ui::Rect(-0.5, kRowHeight + 10, width + 1, 2 * kRowHeight));
  panel->setBackgroundColor(ui::Color::whiteColor());
  panel->layer().setBorderWidth(0.5);
  panel->layer().setBorderColor(lineColor());
  account_ = numberRow(panel, 0, "借款金额", "万", kNoAmount);
  panel->addSubview(line(15, kRowHeight, width - 15));
  borrowDeadline_ = numberRow(panel, kRowHeight, "借款期限", "月", kNoDeadline);
  view()->addSubview(panel);

  // The rows stack by arithmetic: the panel starts at 45 + 10 = 55 and is 90 high, so it ends at
  // 145, this row starts at 155 and the button below it at 210.
  const double guaranteeY = panel->frame().maxY() + 10;
  guaranteeChoose_ = choiceRow(guaranteeY, "担保方式", &BorrowMoneyVCtr::buttonChoose2, guaranteeButton_);

  auto next = ui::Button::create(ui::Rect(0, guaranteeY + kRowHeight + 10, width, kRowHeight));
  next->setBackgroundColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  next->setTitleForState("下一步", ui::ControlState::normal);
  next->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  next->addTarget(self, &BorrowMoneyVCtr::submitAccountInfo, ui::ControlEvents::touchUpInside);
  view()->addSubview(next);
}

// Returns the label that will show the choice and hands the button back through the reference,
// because showChoice later has to update both.
std::shared_ptr<ui::Label> BorrowMoneyVCtr::choiceRow(double y, const char* captionText,
                                                      void (BorrowMoneyVCtr::*action)(),
                                                      std::shared_ptr<ui::Button>& button) {
  const double width = view()->bounds().width();
  auto row = ui::View::create(ui::Rect(0, y, width, kRowHeight));
  row->setBackgroundColor(ui::Color::whiteColor());
  row->addSubview(caption(captionText, 0));
  auto arrow = ui::ImageView::create();
  arrow->setImage(ui::Image::named("more"));
  // Falls back to 8 by 14 when the picture is not found, so the label to its left still gets a
  // sensible place. In a 320-wide view that puts the arrow at x 297 and the label at 97 to 282.
  const ui::Size arrowSize = arrow->image() ? arrow->image()->size() : ui::Size{8, 14};
  arrow->setFrame(ui::Rect(width - 15 - arrowSize.width, (kRowHeight - arrowSize.height) / 2, arrowSize.width,
                           arrowSize.height));
  row->addSubview(arrow);
  auto chosen = ui::Label::create(ui::Rect(arrow->frame().x() - 15 - 185, 0, 185, kRowHeight));
  chosen->setTextAlignment(ui::TextAlignment::right);
  chosen->setTextColor(ui::Color::rgb255(0xDC, 0xDC, 0xDC));
  // Read as the button's value, not a second time on its own.
  chosen->setAccessibilityElementsHidden(true);
  row->addSubview(chosen);
  row->addSubview(line(0, kRowHeight - 0.5, width));
  // Covers the whole row and is added last, above the label and the arrow, so a tap anywhere on
  // the row reaches it.
  button = ui::Button::create(row->bounds());
  button->setAccessibilityIdentifier(captionText);
  button->setAccessibilityLabel(captionText);
  button->addTarget(sharedFromThisAs<BorrowMoneyVCtr>(), action, ui::ControlEvents::touchUpInside);
  row->addSubview(button);
  view()->addSubview(row);
  return chosen;
}

// The field takes whatever width the caption and the unit leave. In a 321-wide panel with a
// 68-wide caption and a 17-wide unit, the unit starts at 289, the field at 93, and the field is
// 289 - 5 - 93 = 191 wide.
std::shared_ptr<ui::TextField> BorrowMoneyVCtr::numberRow(const std::shared_ptr<ui::View>& panel, double y,
                                                          const char* captionText, const char* unitText,
                                                          const char* placeholder) {
  const double width = panel->bounds().width();
  auto label = caption(captionText, y);
  label->sizeToFit();
  label->setFrame(ui::Rect(15, y, label->frame().width(), kRowHeight));
  panel->addSubview(label);
  auto unit = ui::Label::create();
  unit->setText(unitText);
  unit->setFont(ui::Font::systemFontOfSize(17));
  unit->setTextColor(ui::Color::rgb255(0x27, 0x27, 0x27));
  unit->sizeToFit();
  const double unitWidth = unit->frame().width();
  unit->setFrame(ui::Rect(width - 15 - unitWidth, y, unitWidth, kRowHeight));
  unit->setTextAlignment(ui::TextAlignment::right);
  panel->addSubview(unit);
  const double fieldX = label->frame().maxX() + 10;
  auto field = ui::TextField::create(ui::Rect(fieldX, y, unit->frame().x() - 5 - fieldX, kRowHeight));
  field->setPlaceholder(placeholder);
  // This chooses the keyboard and does not vouch for the text; refusalOfNumber still tests what
  // the field holds before it is handed on.
  field->setKeyboardType(ui::KeyboardType::numberPad);
  field->setTextAlignment(ui::TextAlignment::right);
  field->setTextColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  // Weak because the controller owns the field through its member; a strong pointer back would
  // keep both alive for good.
  field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(sharedFromThisAs<BorrowMoneyVCtr>()));
  panel->addSubview(field);
  return field;
}

void BorrowMoneyVCtr::controlAction() {
  account_->resignFirstResponder();
  borrowDeadline_->resignFirstResponder();
}

void BorrowMoneyVCtr::backClick() {
  if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// Puts the keyboard away before the sheet appears. The caller must keep the returned sheet in its
// member, since the callback tells the two sheets apart by comparing addresses.
std::shared_ptr<ui::ActionSheet> BorrowMoneyVCtr::showSheet(const char* title,
                                                            std::initializer_list<const char*> options) {
  controlAction();
  auto sheet = ui::ActionSheet::create(
      title, std::weak_ptr<ui::ActionSheetDelegate>(sharedFromThisAs<BorrowMoneyVCtr>()));
  sheet->setActionSheetStyle(ui::ActionSheetStyle::blackTranslucent);
  for (const char* option : options) sheet->addButtonWithTitle(option);
  // The sheet's own numbering makes an option's index its code; "取消" comes last.
  sheet->setDestructiveButtonIndex(sheet->addButtonWithTitle("取消"));
  sheet->showInView(view());
  return sheet;
}

void BorrowMoneyVCtr::buttonChoose() {
  usageSheet_ =
      showSheet("请选择借款用途", {kUsages[0], kUsages[1], kUsages[2], kUsages[3], kUsages[4], kUsages[5]});
}

void BorrowMoneyVCtr::buttonChoose2() {
  guaranteeSheet_ = showSheet("请选择担保方式", {kGuarantees[0], kGuarantees[1], kGuarantees[2]});
}

void BorrowMoneyVCtr::actionSheetClickedButtonAtIndex(ui::ActionSheet& actionSheet, int buttonIndex) {
  if (&actionSheet == usageSheet_.get()) {
    usageSheet_.reset();
    // The cancel button follows the six purposes and so has index 6, which fails this range test
    // and leaves an earlier choice as it was. For the guarantee sheet it is index 3.
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(std::size(kUsages))) return;
    usageId_ = std::to_string(buttonIndex);
    showChoice(*borrowUsage1_, *usageButton_, kUsages[buttonIndex]);
  } else if (&actionSheet == guaranteeSheet_.get()) {
    // The member may be the sheet's last owner, so actionSheet must not be used after the reset.
    guaranteeSheet_.reset();
    if (buttonIndex < 0 || buttonIndex >= static_cast<int>(std::size(kGuarantees))) return;
    usageId1_ = std::to_string(buttonIndex);
    openGuaranteeForm();
  }
}

void BorrowMoneyVCtr::showChoice(ui::Label& chosen, ui::Button& button, const char* text) {
  chosen.setText(text);
  button.setAccessibilityValue(text);
}

void BorrowMoneyVCtr::submitAccountInfo() {
  if (!passesStepChecks(true)) return;
  openGuaranteeForm();
}

bool BorrowMoneyVCtr::passesStepChecks(bool withGuarantee) const {
  // The amount and the term must be what the server can take: refused here, before anything is sent.
  const char* amountRefusal = refusalOfNumber(account_->text(), kAmountTexts);
  const char* termRefusal = refusalOfNumber(borrowDeadline_->text(), kTermTexts);
  // Each entry pairs a failed flag with its message; a null refusal gives a false flag. The
  // guarantee entry is switched off when a form has already been built from the chosen code.
  return passesChecks({{!usageId_, kNoUsage},
                       {amountRefusal != nullptr, amountRefusal},
                       {termRefusal != nullptr, termRefusal},
                       {withGuarantee && !usageId1_, kNoGuarantee}});
}

void BorrowMoneyVCtr::openGuaranteeForm() {
  // With no guarantee chosen the code is -1, which yields no form. The null test below therefore
  // also keeps the index into kGuarantees within 0 to 2.
  const int code = usageId1_ ? std::stoi(*usageId1_) : -1;
  auto form = formOfGuarantee(code);
  if (!form) return;
  // Shown before the checks run, so a guarantee picked while the amount is still missing stays on
  // the row. The bottom button can then go on with it once the amount is filled in.
  showChoice(*guaranteeChoose_, *guaranteeButton_, kGuarantees[code]);
  // Works on a copy, so step 1's data stays unchanged and another form can be opened later with
  // freshly read numbers.
  LoanHandOver handOver = handOver_;
  handOver.money = account_->text();
  handOver.deadline = borrowDeadline_->text();
  handOver.borrowUsage = usageId_.value_or(std::string());
  form->setHandOver(std::move(handOver));
  didSelectViewControler(form);
}

void BorrowMoneyVCtr::didSelectViewControler(const std::shared_ptr<LoanApplicationForm>& form) {
  // When this refuses, the form passed in is not pushed, so the empty purpose that
  // openGuaranteeForm may have put in the hand-over goes no further.
  if (!passesStepChecks(false)) return;
  if (auto navigation = navigationController()) navigation->pushViewController(form, true);
}
