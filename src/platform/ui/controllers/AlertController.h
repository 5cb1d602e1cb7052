#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/AlertView.h"

namespace ui {

enum class AlertActionStyle { defaultStyle, cancel, destructive };
enum class AlertControllerStyle { alert };

// One button of an alert controller and what it does.
class AlertAction {
 public:
  using Handler = std::function<void(const AlertAction& action)>;
  static std::shared_ptr<AlertAction> actionWithTitleStyleHandler(const std::string& title,
                                                                  AlertActionStyle style,
                                                                  Handler handler = {});
  AlertAction(std::string title, AlertActionStyle style, Handler handler);

  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  // Runs the handler, if any.
  void perform() const;

 private:
  std::string title_;
  AlertActionStyle style_;
  Handler handler_;
};

// An alert built from actions, each with its own handler, shown through the platform's alert view (so it
// queues behind other alerts and the driver finds its buttons). The cancel action, when there is one,
// comes first, as on the phone; a second cancel action is taken as a default one. A destructive action's
// title shows in red.
class AlertController {
 public:
  static std::shared_ptr<AlertController> alertControllerWithTitleMessagePreferredStyle(
      const std::string& title, const std::string& message,
      AlertControllerStyle style = AlertControllerStyle::alert);
  AlertController(std::string title, std::string message);

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  void addAction(std::shared_ptr<AlertAction> action);
  const std::vector<std::shared_ptr<AlertAction>>& actions() const { return actions_; }

  // Puts the alert on screen. Adding actions afterwards changes nothing shown.
  void presentAnimated(bool animated);
  // The alert view shown, or null before presentAnimated.
  std::shared_ptr<AlertView> alertView() const { return alertView_.lock(); }

  static Color destructiveColor() { return Color::rgb255(255, 59, 48); }

 private:
  std::string title_;
  std::string message_;
  std::vector<std::shared_ptr<AlertAction>> actions_;
  std::weak_ptr<AlertView> alertView_;
};

}  // namespace ui
