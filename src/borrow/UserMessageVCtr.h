#pragma once

#include <map>
#include <memory>
#include <string>

#include "borrow/AccountInfo.h"
#include "borrow/AccountInfoComboBox.h"
#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/SegmentedControl.h"

// Step 1 of the loan application ("申请借款"): who applies, as the server knows them ("1003"), and their
// gender, residences, education, marital status, house and car, picked from the server's lists. "下一步"
// hands everything to the loan request. Nothing of the wizard is stored on the device.
class UserMessageVCtr : public ui::ViewController,
                        public AccountInfoComboBoxDelegate,
                        public HTTPClientDelegate,
                        public ui::ScrollViewDelegate {
 public:
  static constexpr const char* kTitle = "申请借款";
  static constexpr const char* kChoose = "- 请选择 -";
  static constexpr const char* kLoginFirst = "请登录!";
  static constexpr const char* kLoading = "加载中...";
  // The combos by tag.
  static constexpr int kEducation = 41;
  static constexpr int kProvince = 42;
  static constexpr int kCity = 43;
  static constexpr int kProvince1 = 4242;
  static constexpr int kCity1 = 4343;
  static constexpr int kMarriage = 44;
  static constexpr int kCar = 45;
  static constexpr int kHouse = 46;
  // Place lists show at most this many entries at once.
  static constexpr std::size_t kPlaceListRows = 7;

  static std::shared_ptr<UserMessageVCtr> create();
  ~UserMessageVCtr() override;

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;

  void requestData();
  void submitAccountInfo();
  void backClick();

  void didClickComboBox(AccountInfoComboBox& comboBox) override;
  void didChangeComboBoxValueSelectedIndex(AccountInfoComboBox& comboBox, long selectedIndex) override;
  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

  const AccountInfo& accountInfo() const { return accountInfo_; }
  std::shared_ptr<AccountInfoComboBox> comboBoxWithTag(int tag) const;
  const std::shared_ptr<ui::SegmentedControl>& sexSegmented() const { return sexSegmented_; }

 private:
  void initNavigationBar();
  void initContentView();
  void addComboBox(const std::shared_ptr<ui::View>& panel, int tag, const ui::Rect& frame,
                   const std::string& name);
  void setValue();
  // Lays the list of a combo directly below it, in window coordinates.
  void placeList(AccountInfoComboBox& comboBox) const;
  void resetCityCombo(int cityTag, std::int64_t provinceId);

  AccountInfo accountInfo_;
  AccountPickLists lists_;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::Label> nameLabel_;
  std::shared_ptr<ui::Label> phoneLabel_;
  std::shared_ptr<ui::Label> idLabel_;
  std::shared_ptr<ui::SegmentedControl> sexSegmented_;
  std::map<int, std::shared_ptr<AccountInfoComboBox>> comboBoxes_;
};
