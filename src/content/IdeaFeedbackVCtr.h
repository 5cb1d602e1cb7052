#pragma once

#include <memory>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "core/widgets/HMTextView.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TextView.h"

// The feedback form "意见反馈": one free text sent to the platform ("9002" with "content"). One tap sends
// one message: "提交" is disabled while the message is on its way, and a sent message leaves the form
// empty as it closes.
class IdeaFeedbackVCtr : public ui::ViewController, public HTTPClientDelegate, public ui::TextViewDelegate {
 public:
  static constexpr const char* kTitle = "意见反馈";
  static constexpr const char* kOpt = "9002";
  static constexpr const char* kPlaceholder = "请输入你的宝贵意见";
  static constexpr const char* kSubmitTitle = "提交";
  static constexpr const char* kEmptyText = "请填写你的宝贵意见";

  static std::shared_ptr<IdeaFeedbackVCtr> create();

  void viewDidLoad() override;
  void cancelLogin();
  void controlAction();
  void backClick();

  const std::shared_ptr<HMTextView>& describeText() const { return describeText_; }
  const std::shared_ptr<ui::Button>& submitButton() const { return submitButton_; }

  bool textViewShouldChangeTextInRangeReplacementText(const std::shared_ptr<ui::TextView>& textView,
                                                      ui::Range range, const std::string& text) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  void initContentView();

  std::shared_ptr<HMTextView> describeText_;
  std::shared_ptr<ui::Button> submitButton_;
  std::shared_ptr<NetWorkClient> requestClient_;
};
