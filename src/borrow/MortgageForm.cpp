/*
 * Builds the common parts of the mortgage forms and leaves title, rows and submission to the
 * derived class. viewDidLoad lays the background control first and then calls initContentView,
 * which has to call makeScrollView before the helpers that add rows, as those put their views into
 * scView_.
 */
#include "borrow/MortgageForm.h"

#include "platform/ui/text/Font.h"
#include "platform/ui/views/Label.h"

void MortgageForm::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  applyFormLook(formTitle());
  auto self = sharedFromThisAs<MortgageForm>();
  background_ = std::make_shared<ui::Control>(view()->bounds());
  background_->addTarget(self, &MortgageForm::controlAction, ui::ControlEvents::touchUpInside);
  // Added before the content, so the scroll view and the submit bar lie above it and it gets the
  // touches outside them.
  view()->addSubview(background_);
  initContentView();
}

void MortgageForm::controlAction() {
  for (const auto& subview : scView_->subviews()) {
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(subview)) field->resignFirstResponder();
  }
}

void MortgageForm::makeScrollView(double height) {
  scView_ = ui::ScrollView::create(ui::Rect(0, 0, view()->bounds().width(), height));
  scView_->setBackgroundColor(ui::Color::whiteColor());
  view()->addSubview(scView_);
}

void MortgageForm::addRowLabels(std::initializer_list<const char*> labels, double width) {
  // Four labels start at 23, 67, 111 and 155; inputs stacked by kInputHeight + kInputGap start at
  // 15, 60, 105 and 150, so the centres within a row differ by at most 1.5 points.
  double y = 23;
  for (const char* text : labels) {
    auto label = ui::Label::create(ui::Rect(15, y, width, 17));
    label->setText(text);
    label->setTextColor(ui::Color::rgb255(0x27, 0x27, 0x27));
    scView_->addSubview(label);
    y += 44;
  }
}

std::shared_ptr<ui::TextField> MortgageForm::addInput(double y, const std::string& placeholder,
                                                      double narrower) {
  // 135 is kInputX plus a right margin of 15: a 320-point view gives a width of 185, ending at
  // 305.
  auto field =
      ui::TextField::create(ui::Rect(kInputX, y, view()->bounds().width() - 135 - narrower, kInputHeight));
  field->setPlaceholder(placeholder);
  field->setBorderStyle(ui::TextBorderStyle::line);
  field->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(sharedFromThisAs<MortgageForm>()));
  scView_->addSubview(field);
  return field;
}

void MortgageForm::addAccountInput(double y, const std::string& placeholder) {
  account_ = addInput(y, placeholder, 30);
  account_->setKeyboardType(ui::KeyboardType::numberPad);
  // Replaces the form as delegate, which addInput has set; digitsOnly_ ends editing on return as
  // well.
  account_->setDelegate(digitsOnly_);
  auto unit = ui::Label::create(ui::Rect(account_->frame().maxX() + 10, y, 17, 40));
  unit->setText("万");
  unit->setTextColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  unit->setContentMode(ui::ContentMode::top);
  scView_->addSubview(unit);
}

void MortgageForm::addSubmitBar() {
  const ui::Rect bounds = view()->bounds();
  submitButton_ = ui::Button::create(ui::Rect(0, bounds.height() - 45 - 64, bounds.width(), 45));
  submitButton_->setBackgroundColor(ui::Color::rgb255(0xBF, 0x2E, 0x2E));
  submitButton_->setTitleForState(kSubmit, ui::ControlState::normal);
  submitButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  // cancelLogin is virtual, so the tap runs the derived form's checks and submission.
  submitButton_->addTarget(sharedFromThisAs<MortgageForm>(), &MortgageForm::cancelLogin,
                           ui::ControlEvents::touchUpInside);
  view()->addSubview(submitButton_);
}
