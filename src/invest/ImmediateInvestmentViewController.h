#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TextField.h"

// The bidding screen "我要买": the listing's title, the amount still open and the investor's balance; an
// amount checked against the listing's minimum and open amount goes, enciphered with the listing id, to
// the server's investment confirmation page. Every appearance loads the data again, so the balance is
// current after the page or the recharge form.
class ImmediateInvestmentViewController : public ui::ViewController,
                                          public HTTPClientDelegate,
                                          public ui::TextFieldDelegate {
 public:
  static constexpr const char* kConfirmPath = "/front/invest/confirmInvestApp";
  static constexpr const char* kNoAmount = "输入的金额有误,请重新输入!";
  static constexpr const char* kOutOfBounds = "可投的金额有误,请重新输入!";
  // What the amount field says of its unit, before its placeholder (the minimum).
  static constexpr const char* kAmountUnit = "单位：元";

  static std::shared_ptr<ImmediateInvestmentViewController> create();
  // A screen gone for good leaves no request running.
  ~ImmediateInvestmentViewController() override;

  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void initData();
  void topUp();
  void ImmediateInvestment();
  void back();

  const Json& data() const { return data_; }
  const std::string& moneyCount() const { return moneyCount_; }
  int network() const { return network_; }
  const std::shared_ptr<ui::TextField>& field() const { return field_; }
  const std::shared_ptr<ui::Label>& keYong() const { return keYong_; }
  const std::shared_ptr<NetWorkClient>& requestClient() const { return requestClient_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  void textFieldDidEndEditing(const std::shared_ptr<ui::TextField>& textField) override;
  bool textFieldShouldReturn(const std::shared_ptr<ui::TextField>& textField) override;

 private:
  void initNavigationBar();
  void applyLook();
  void layoutContent();
  void withdrawBtn();
  void presentLogin();

  long id_ = 0;
  Json data_;
  std::string moneyCount_;
  int network_ = 0;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::Label> keYong_;
  // Everything laid out from the last answer, replaced by the next one.
  std::vector<std::shared_ptr<ui::View>> content_;
};
