/*
 * Turns a list of actions into an alert view and ties each button back to its action. Actions only
 * collect in the controller until presentAnimated, which puts them in the alert's index order,
 * passes their titles on, then finds each button's action by its tag and hooks the handler to the
 * tap. From then on the alert queue owns the alert and the controller holds just a weak pointer.
 */
#include "platform/ui/controllers/AlertController.h"

#include <optional>

namespace ui {

std::shared_ptr<AlertAction> AlertAction::actionWithTitleStyleHandler(const std::string& title,
                                                                      AlertActionStyle style,
                                                                      Handler handler) {
  return std::make_shared<AlertAction>(title, style, std::move(handler));
}

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

void AlertAction::perform() const {
  // Calling an empty std::function would throw.
  if (handler_) handler_(*this);
}

std::shared_ptr<AlertController> AlertController::alertControllerWithTitleMessagePreferredStyle(
    const std::string& title, const std::string& message, AlertControllerStyle) {
  return std::make_shared<AlertController>(title, message);
}

AlertController::AlertController(std::string title, std::string message)
    : title_(std::move(title)), message_(std::move(message)) {}

void AlertController::addAction(std::shared_ptr<AlertAction> action) {
  // Null is dropped here because presentAnimated dereferences each entry unchecked.
  if (action) actions_.push_back(std::move(action));
}

void AlertController::presentAnimated(bool) {
  // The alert's buttons in index order: the cancel action first, then the others as added.
  std::vector<std::shared_ptr<AlertAction>> ordered;
  std::optional<std::string> cancelTitle;
  for (const auto& action : actions_) {
    if (action->style() == AlertActionStyle::cancel && !cancelTitle) {
      cancelTitle = action->title();
      ordered.insert(ordered.begin(), action);
    } else {
      ordered.push_back(action);
    }
  }
  std::vector<std::string> others;
  // Actions Delete, Cancel, Keep are ordered Cancel, Delete, Keep; starting at 1 leaves Delete and
  // Keep, so the cancel title is not passed twice.
  for (std::size_t i = cancelTitle ? 1 : 0; i < ordered.size(); ++i) others.push_back(ordered[i]->title());
  auto alert = AlertView::create(title_, message_, {}, cancelTitle, others);
  for (const auto& button : alert->buttons()) {
    // A button's tag is its index among the alert's buttons.
    const auto index = static_cast<std::size_t>(button->tag());
    if (index >= ordered.size()) continue;
    // The lambda below copies this pointer, so the action lives as long as its button, even if the
    // controller is gone.
    const auto& action = ordered[index];
    if (action->style() == AlertActionStyle::destructive)
      button->setTitleColorForState(destructiveColor(), ControlState::normal);
    // The alert dismisses itself first (its own action was added before this one), then the handler runs.
    button->addAction([action](Control&) { action->perform(); }, ControlEvents::touchUpInside);
  }
  alertView_ = alert;
  alert->show();
}

}  // namespace ui
