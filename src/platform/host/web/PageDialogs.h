#pragma once

// Inside the web engine's module only: WebKit's types are in this header.
#include <webkit/webkit.h>

#include <memory>
#include <vector>

#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"

namespace ui {
class WebView;
}  // namespace ui

namespace host {

// A page's pick list shown as the phone shows one: a sheet of its options over the screen, painted and
// touched as the platform's own views are, so at the window's scale and under the pointer. A choice
// becomes the page's; the cancel button or a tap beside the sheet leaves the page's value as it was.
class PickList : public ui::ActionSheetDelegate, public std::enable_shared_from_this<PickList> {
 public:
  // Options past these would lie below the screen's edge; the page's keys still reach them.
  static constexpr int kMostShown = 9;

  explicit PickList(WebKitOptionMenu* menu);
  ~PickList() override;
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  void showOver(ui::WebView& page);

  void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

 private:
  // The page closed the list itself (it went, or a script changed it).
  static void onClosed(WebKitOptionMenu*, gpointer data);

  WebKitOptionMenu* menu_;
  gulong closed_ = 0;
  std::vector<int> items_;
  std::weak_ptr<ui::ActionSheet> sheet_;
  bool answered_ = false;
};

// A page's alert, confirmation or leave-page question, shown as the client's own alerts are, at the
// window's scale. A prompt keeps the engine's own dialog in the page: the client's alerts take no text.
class PageDialog : public ui::AlertViewDelegate, public std::enable_shared_from_this<PageDialog> {
 public:
  explicit PageDialog(WebKitScriptDialog* dialog);
  ~PageDialog() override;
  PageDialog(const PageDialog&) = delete;
  PageDialog& operator=(const PageDialog&) = delete;

  static bool shows(WebKitScriptDialog* dialog);

  void show();

  void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

 private:
  WebKitScriptDialog* dialog_;
  std::weak_ptr<ui::AlertView> alert_;
  bool answered_ = false;
};

}  // namespace host
