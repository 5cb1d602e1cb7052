/*
 * Declares a screen that is its own HTTP delegate: the public callbacks receive the answers, and
 * the private take methods turn them into rows or into the end of the form.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"

// The claim transfer form: what the server proposes for one of the user's repaying investments
// ("3002"), shown read-only in nine rows, offered for sale on "确认提交" ("3003"). A successful offer
// closes the form together with the stack it was presented in; a refusal leaves the form as it was.
class FinancialTransferVCtr : public ui::ViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "债权转让";
  static constexpr const char* kSubmit = "确认提交";
  static constexpr const char* kCancel = "取消";
  static constexpr const char* kLoginFirst = "请登录!";

  static std::shared_ptr<FinancialTransferVCtr> create();
  ~FinancialTransferVCtr() override;

  // Call this before the view loads, as loading sends the id at once; otherwise the request
  // carries investId 0.
  void setID(long id) { id_ = id; }
  long ID() const { return id_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void requestData();
  void submitAccountInfo();
  void butClick();

  const std::vector<std::string>& dataArray() const { return dataArray_; }
  const std::string& titleName() const { return titleName_; }
  // The asking price as the server gave it, without a unit.
  const std::string& titleName1() const { return titleName1_; }
  const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }
  // True from an accepted tap until the offer is refused, fails or the screen is left.
  bool isSubmitting() const { return submitting_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initNavigationBar();
  void initContentViewTitle(const std::vector<std::string>& values, const std::string& price);
  void AddThirdView();
  void takeClaimData(const Json& object);
  void takeOfferAnswer(const Json& object);
  // Has to run on a path that ends an offer while the form stays, or the button remains disabled.
  void endSubmitting();
  void close();

  long id_ = 0;
  // Carries the claim request, while requestClient1_ carries the offer; the callbacks depend on
  // the two being distinct.
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<NetWorkClient> requestClient1_;
  std::vector<std::string> dataArray_;
  std::string titleName_;
  std::string titleName1_;
  // Null until the first claim is shown, like submitButton_; a later claim replaces both.
  std::shared_ptr<ui::View> panel_;
  std::shared_ptr<ui::Button> submitButton_;
  bool submitting_ = false;
};
