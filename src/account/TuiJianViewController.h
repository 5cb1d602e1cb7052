#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// The referral page "推荐有奖": the user's invitation offer ("1005"), with its promotional picture and
// reward over a red envelope, asked for on every appearance; `fengXiang` hands the referral link to the
// share sheet.
class TuiJianViewController : public ui::ViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "推荐有奖";
  static constexpr const char* kOpt = "1005";
  static constexpr const char* kBackground = "红包背景1";
  static constexpr const char* kShareLogo = "fenxianglogo.png";
  static constexpr const char* kShareText =
      "100%本金保障、政府招标担保金、高收益类活期理财的青岚贷，您理财的好助手。";
  static constexpr const char* kShareTitle = "青岚贷理财";

  static std::shared_ptr<TuiJianViewController> create();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void back();
  // Opens the share sheet with the referral link; nothing while there is no link to share.
  void fengXiang();

  const std::string& ID() const { return ID_; }
  const std::string& spreadLink() const { return spreadLink_; }
  const std::string& reward() const { return reward_; }
  std::int32_t network() const { return network_; }
  // The content of the latest answer (null before the first).
  const std::shared_ptr<ui::ImageView>& backgroundView() const { return backgroundView_; }
  const std::shared_ptr<ui::ImageView>& promoteView() const { return promoteView_; }
  const std::shared_ptr<ui::Label>& rewardLabel() const { return rewardLabel_; }

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initNVC();
  void initData();
  void createUI();

  std::shared_ptr<NetWorkClient> requestClient_;
  std::string ID_;
  std::string spreadLink_;
  std::string reward_;
  std::int32_t network_ = 0;
  std::shared_ptr<ui::ImageView> backgroundView_;
  std::shared_ptr<ui::ImageView> promoteView_;
  std::shared_ptr<ui::Label> rewardLabel_;
};
