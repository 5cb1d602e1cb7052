/*
 * An opener creates the page, sets its id, title and type, and then shows it; the rest runs from
 * viewDidLoad and the HTTP callbacks. The class is its own request delegate, so the reply arrives
 * in the same object that owns the views. The accessors only expose what those steps have stored.
 */
#pragma once

#include <memory>
#include <string>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/web/WebView.h"

// One news article "详情" ("129"): its title, date and author over its HTML body, whose images that the
// server gives as paths are loaded from the API host.
class InfoNewsViewController : public ui::ViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "详情";
  static constexpr const char* kOpt = "129";
  // The opener's mark for a page shown for a push message: such a page is presented, not pushed.
  static constexpr const char* kPushType = "推送";
  static constexpr const char* kLoginFirst = "请登录!";
  static constexpr const char* kFailurePrefix = "失败：";
  // Height of the white strip at the top, and also the y at which the date and author line starts.
  static constexpr double kHeaderHeight = 90;
  // Equals kHeaderHeight plus the 20 points of the date line (90 + 20). Changing one without the
  // other opens a gap or lets the web view cover that line.
  static constexpr double kContentTop = 110;

  static std::shared_ptr<InfoNewsViewController> create();

  // Must be called before the view loads, because the id is read once in viewDidLoad. An empty id
  // means no request is sent.
  void setNewsId(const std::string& newsId) { newsId_ = newsId; }
  const std::string& newsId() const { return newsId_; }
  // Stands in the title label until a successful reply brings the article's own title.
  void setTitleString(const std::string& titleString) { titleString_ = titleString; }
  const std::string& titleString() const { return titleString_; }
  // Compared with kPushType on going back, where it decides between dismissing and popping.
  void setTypeStr(const std::string& typeStr) { typeStr_ = typeStr; }
  const std::string& typeStr() const { return typeStr_; }

  // Empty until a successful reply with a text body has been handled.
  const std::string& contentStr() const { return contentStr_; }
  const std::string& authorStr() const { return authorStr_; }
  // This and the other view accessors give null until viewDidLoad has built the views.
  const std::shared_ptr<ui::Label>& titlelabel() const { return titlelabel_; }
  const std::shared_ptr<ui::Label>& datelabel() const { return datelabel_; }
  const std::shared_ptr<ui::Label>& countlabel() const { return countlabel_; }
  const std::shared_ptr<ui::WebView>& contentView() const { return contentView_; }

  void viewDidLoad() override;
  void viewWillDisappear(bool animated) override;
  void backClick();
  void ShareClick();

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void httpResponseFailureDataTaskDidFailWithError(const std::shared_ptr<NetWorkClient>& client,
                                                   const std::shared_ptr<net::Task>& dataTask,
                                                   const net::HttpError& error) override;
  void networkError() override;

 private:
  // Called from initView, so viewDidLoad has no separate call for it.
  void initNavigationBar();
  void initView();
  void initData();

  std::string newsId_;
  std::string titleString_;
  std::string typeStr_;
  std::string contentStr_;
  std::string authorStr_;
  std::shared_ptr<ui::Label> titlelabel_;
  std::shared_ptr<ui::Label> datelabel_;
  std::shared_ptr<ui::Label> countlabel_;
  std::shared_ptr<ui::WebView> contentView_;
  // Null until initData has run with an id, so users of it check first.
  std::shared_ptr<NetWorkClient> requestClient_;
};
