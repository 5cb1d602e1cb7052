#pragma once

#include <memory>
#include <string>

#include "account/ClientRelay.h"
#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"

// "申请VIP": the membership's terms ("151"), the length the user types, the amount due and the purchase
// ("26") once the member agreement is accepted. The terms and the purchase go through clients of their
// own, so an answer is always read as the answer of the request it belongs to: a terms answer that
// arrives after the purchase was sent is never taken for the purchase's success.
class JoinVipViewController : public ui::ViewController,
                              public HTTPClientDelegate,
                              public ui::CheckBoxDelegate,
                              public ui::TextFieldDelegate {
 public:
  static constexpr const char* kTitle = "申请VIP";
  static constexpr const char* kTermsOpt = "151";
  static constexpr const char* kPurchaseOpt = "26";
  static constexpr const char* kAcceptTitle = "接受条款";
  static constexpr const char* kProtocolTitle = "会员服务条款";
  static constexpr const char* kConfirmTitle = "确 定";
  static constexpr const char* kAgreeFirst = "请先同意协议";
  static constexpr const char* kSucceeded = "申请成功";
  static constexpr const char* kWholeLength = "请输入整数年限";
  // A successful purchase stays on screen this long before it closes.
  static constexpr double kCloseDelay = 0.6;

  static std::shared_ptr<JoinVipViewController> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void protocolClick();
  void _confirmationClick();
  void ControlAction();
  void butClick();
  void valueChange();

  // The terms, as the last terms answer gave them (all 0 before the first).
  int vipFee() const { return vipFee_; }
  int vipMinTimeLength() const { return vipMinTimeLength_; }
  int vipMinTimeType() const { return vipMinTimeType_; }
  int vipTimeType() const { return vipTimeType_; }
  bool hasTerms() const { return hasTerms_; }
  bool isPurchasing() const { return purchasing_; }

  const std::shared_ptr<ui::Label>& vipName() const { return vipName_; }
  const std::shared_ptr<ui::TextField>& openTime() const { return openTime_; }
  const std::shared_ptr<ui::Label>& moneyLabel() const { return moneyLabel_; }
  const std::shared_ptr<ui::Label>& vipTimeTypeLabel() const { return vipTimeTypeLabel_; }
  const std::shared_ptr<ui::CheckBox>& agreeProtocol() const { return agreeProtocol_; }
  const std::shared_ptr<ui::Button>& confirmationBtn() const { return confirmationBtn_; }

  // The typed length as a whole number of the typing unit, or -1 when it is not one (empty, a fraction,
  // anything but digits, or too long to be a length).
  static long wholeLength(const std::string& text);

  // A length is whole: a paste holding anything but digits is refused and said, never cut down to its
  // digits (1.5 would become 15).
  bool textFieldShouldChangeCharactersInRangeReplacementString(
      const std::shared_ptr<ui::TextField>& textField, ui::Range range, const std::string& string) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initContentView();
  void takeTerms(const Json& object);
  void purchaseSucceeded();
  void purchaseEnded();
  // The shortest length in months, and the months a length typed in the typing unit stands for.
  long minimumMonths() const;
  long monthsOf(long length) const;
  std::string minimumText() const;
  void updateConfirmation();

  int vipFee_ = 0;
  int vipMinTimeLength_ = 0;
  int vipMinTimeType_ = 0;
  int vipTimeType_ = 0;
  bool hasTerms_ = false;
  bool purchasing_ = false;

  std::shared_ptr<ui::Label> vipName_;
  std::shared_ptr<ui::TextField> openTime_;
  std::shared_ptr<ui::Label> moneyLabel_;
  std::shared_ptr<ui::Label> vipTimeTypeLabel_;
  std::shared_ptr<ui::CheckBox> agreeProtocol_;
  std::shared_ptr<ui::Button> confirmationBtn_;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<NetWorkClient> purchaseClient_;
  std::shared_ptr<ClientRelay> purchaseRelay_;
};
