#pragma once

#include <memory>
#include <string>

#include "content/ServiceCall.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"

// One system message in full ("136" by its position in the user's list), with steps to the previous
// and the next message and a delete ("82"). After a delete the screen shows a neighbour: the previous
// message, else the one that moved into the deleted one's place; with none left it goes back to the
// box. Every successful load or delete posts "SystemMegSuccess" so that the message box reloads.
class SMDetailViewController : public ui::ViewController, public ui::AlertViewDelegate {
 public:
  static constexpr const char* kTitle = "系统消息";
  static constexpr const char* kLoadOpt = "136";
  static constexpr const char* kDeleteOpt = "82";
  static constexpr const char* kNotLoggedIn = "亲，请登录！";
  static constexpr const char* kFirst = "已经是第一条";
  static constexpr const char* kLast = "已经是最后一条";
  static constexpr const char* kDeleteTitle = "删除";
  static constexpr const char* kDeleteMessage = "确定要删除此信息吗？";
  static constexpr const char* kConfirm = "确定";
  static constexpr const char* kCancel = "取消";
  static constexpr double kBarHeight = 40;

  // Directions of a load: the message at the index, the one after it, the one before it.
  enum Status : long { kAt = 0, kNext = 1, kPrevious = 2 };
  // Tags of the bar's buttons.
  enum Tag : int { kUpTag = 0, kDownTag = 1, kDeleteTag = 3 };

  static std::shared_ptr<SMDetailViewController> create();

  void setIndex(long index) { index_ = index; }
  long index() const { return index_; }
  bool up() const { return up_; }
  bool down() const { return down_; }
  const std::string& messageId() const { return id_; }

  void viewDidLoad() override;
  void backClick();
  void btnClick(ui::Button& sender);
  void requset();

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<ui::Button>& upBtn() const { return upBtn_; }
  const std::shared_ptr<ui::Button>& downBtn() const { return downBtn_; }
  const std::shared_ptr<ui::Button>& deleteBtn() const { return deleteBtn_; }

  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

 private:
  void initView();
  void sendDelete();
  // A load right after a delete has no message to fall back on: when it fails, the screen goes back.
  void sendLoad(bool afterDelete);
  void loadAnswered(const Json& answer);
  void deleteAnswered(const Json& answer);
  void postLoaded();

  long index_ = 0;
  long status_ = kAt;
  bool up_ = false;
  bool down_ = false;
  std::string id_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::Label> contentLabel_;
  std::shared_ptr<ui::Button> upBtn_;
  std::shared_ptr<ui::Button> downBtn_;
  std::shared_ptr<ui::Button> deleteBtn_;
  // The load in flight (a newer load replaces it) and the delete in flight, each answered on its own.
  std::shared_ptr<ServiceCall> loadCall_;
  std::shared_ptr<ServiceCall> deleteCall_;
  std::shared_ptr<ui::AlertView> deleteAlert_;
};
