#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace ui {

// The message overlay: one panel for the whole application, in the middle of the front window, with a
// short text under a mark. The error and success forms hide themselves after a time that grows with
// the text; the status form (with a spinner) stays until dismissed. Touches pass through to the screen
// beneath. Every message shown is recorded for tests.
class MessageHUD : public View {
 public:
  enum class Form { status, success, error, info };
  struct Record {
    Form form = Form::status;
    std::string text;
    double shownAt = 0;
  };

  static void showWithStatus(const std::string& text);
  static void showSuccessWithStatus(const std::string& text);
  static void showErrorWithStatus(const std::string& text);
  static void showInfoWithStatus(const std::string& text);
  static void dismiss();
  static bool isVisible();
  // Seconds a self-hiding message stays: 0.06 per character plus half a second, from 1.5 to 5.
  static double displayDurationForString(const std::string& text);

  // The one overlay.
  static std::shared_ptr<MessageHUD> shared();
  Form form() const { return form_; }
  const std::string& status() const { return status_; }
  std::shared_ptr<Label> statusLabel() const { return statusLabel_; }
  std::shared_ptr<Label> markLabel() const { return markLabel_; }

  static const std::vector<Record>& history();
  // Hides the overlay and forgets what it showed (between tests).
  static void reset();

  MessageHUD();
  void layoutSubviews() override;

 private:
  void showForm(Form form, const std::string& text);
  void hideNow();

  Form form_ = Form::status;
  std::string status_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> markLabel_;
  std::shared_ptr<ActivityIndicatorView> spinner_;
  std::shared_ptr<Label> statusLabel_;
  base::Timer dismissTimer_;
};

}  // namespace ui
