#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/TextView.h"

// What the first two steps of the loan application hand on: the applicant as the server knows them,
// the picks of the personal-data step (names of places and of the education level, ids of the rest),
// and the loan request as typed.
struct LoanHandOver {
  std::string userName;
  std::string phoneName;
  std::string IDName;
  std::string province;
  std::string city;
  std::string province1;
  std::string city1;
  std::string educationState1;
  std::int64_t sexState = 0;
  std::int64_t marriageState = 0;
  std::int64_t houseState = 0;
  std::int64_t carState = 0;
  std::string money;
  std::string deadline;
  std::string borrowUsage;
};

// The look of the wizard's screens: the title, the flat red bar with white titles in Arial-BoldMT 18,
// the background #F1EEEA and a white "nav_back" left item (tag 1) that calls `back`.
void applyWizardLook(ui::ViewController& screen, const std::string& title, ui::BarButtonItem::Action back);

// The segmented controls of the wizard: white, square, bordered and selected in the brand red, titles
// light grey and white when selected.
void applyWizardSegmentLook(ui::SegmentedControl& control);

// One check of a form: whether it failed, and the text shown when it is the first that did.
struct FormCheck {
  bool failed = false;
  const char* message = "";
};
// Forms check their fields in a fixed order and show only the first failure. True when all pass.
bool passesChecks(std::initializer_list<FormCheck> checks);

// Texts of digits only, as the number pad types them; a paste of anything else is not taken, so the
// text checked is the text sent.
class DigitsOnlyFieldDelegate : public ui::TextFieldDelegate {
 public:
  bool textFieldShouldChangeCharactersInRangeReplacementString(
      const std::shared_ptr<ui::TextField>& textField, ui::Range range, const std::string& string) override;
  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) override;
  static bool isDigits(const std::string& text);
};

// The third step of the loan application, whichever guarantee it collects: it sends the whole
// application ("3001") and closes the wizard when the server takes it. The application changes data on
// the server, so the submit control is off and a progress overlay up while it is on the wire.
class LoanApplicationForm : public ui::ViewController,
                            public HTTPClientDelegate,
                            public ui::TextFieldDelegate,
                            public ui::TextViewDelegate {
 public:
  static constexpr const char* kLoginFirst = "亲，请登陆";
  static constexpr const char* kSubmit = "提交申请";
  static constexpr const char* kSending = "加载中...";

  void setHandOver(LoanHandOver handOver) { handOver_ = std::move(handOver); }
  const LoanHandOver& handOver() const { return handOver_; }
  const std::shared_ptr<NetWorkClient>& requestClient() const { return requestClient_; }
  const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }
  bool isSubmitting() const { return submitting_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  // The return key ends editing; in a text view it inserts nothing.
  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) override;
  bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<ui::TextView>& textView,
                                                      ui::Range range, const std::string& text) override;

 protected:
  // The navigation bar of the mortgage forms: the red look, the title, a white back item that pops.
  void applyFormLook(const std::string& title);
  void popForm();
  // False, with the message and the login screen offered, while nobody is logged in; true while a
  // submission is already on the wire too, so a second tap sends nothing.
  bool mayStartSubmission();
  // The keys every form sends, with its guarantee type.
  Params commonParameters(const std::string& guaranteeType) const;
  void sendApplication(const Params& parameters);

  std::shared_ptr<ui::Button> submitButton_;
  // The delegate of the number fields.
  std::shared_ptr<DigitsOnlyFieldDelegate> digitsOnly_ = std::make_shared<DigitsOnlyFieldDelegate>();

 private:
  void endSubmitting();
  void presentLogin();

  LoanHandOver handOver_;
  std::shared_ptr<NetWorkClient> requestClient_;
  bool submitting_ = false;
};
