#pragma once

#include <memory>
#include <string>

#include "content/ServiceCall.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"

// The redemption page: the QR code with which a welfare item is redeemed at a merchant, fetched for
// the logged-in user ("185"); the answer also titles the page.
class ErWeiMaVCtr : public ui::ViewController {
 public:
  static constexpr const char* kOpt = "185";
  static constexpr const char* kCaption = "福利兑换码";
  static constexpr const char* kNote = "注意:请与商户咨询兑换规则";
  static constexpr const char* kImagePath = "/images?uuid=";

  static std::shared_ptr<ErWeiMaVCtr> create();

  void setTubId(const std::string& tubId) { tubId_ = tubId; }
  const std::string& tubId() const { return tubId_; }
  // From a redemption link: kept with the page; the request always names the logged-in user.
  void setUserId(const std::string& userId) { userId_ = userId; }
  const std::string& userId() const { return userId_; }
  void setTypeId(const std::string& typeId) { typeId_ = typeId; }
  const std::string& typeId() const { return typeId_; }

  // The code image's address on the API host; empty when there is no code.
  static std::string imageAddressOf(const std::string& code);

  void viewDidLoad() override;
  void butClick();
  void initContentView(const std::string& code);

  const std::shared_ptr<ui::ImageView>& codeImage() const { return codeImage_; }
  const std::string& codeAddress() const { return codeAddress_; }

 private:
  void requestData();
  void answered(const Json& answer);

  std::string tubId_;
  std::string userId_;
  std::string typeId_;
  std::shared_ptr<ServiceCall> requestClient_;
  std::shared_ptr<ui::ImageView> codeImage_;
  std::string codeAddress_;
};
