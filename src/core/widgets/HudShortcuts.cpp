/*
 * Puts a progress overlay on a view, or on the application's last window when no view is given,
 * and takes it off again. A busy overlay is handed back and stays until it is hidden, while an
 * icon overlay sets its own delay. The shorter forms pass a null view on to the longer ones, so
 * the host is chosen in one place.
 */
#include "core/widgets/HudShortcuts.h"

#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/views/ImageView.h"

namespace HudShortcuts {

namespace {

// Null only when no view is given and the application has no window; the callers test for that and
// then do nothing.
std::shared_ptr<ui::View> viewOrLastWindow(const std::shared_ptr<ui::View>& view) {
  if (view) return view;
  auto windows = ui::Application::shared().windows();
  if (windows.empty()) return nullptr;
  return windows.back();
}

}  // namespace

std::shared_ptr<ui::ProgressHUD> showMessageToView(const std::string& text,
                                                   const std::shared_ptr<ui::View>& view) {
  auto host = viewOrLastWindow(view);
  if (!host) return nullptr;
  auto hud = ui::ProgressHUD::showHUDAddedToAnimated(host, true);
  hud->setLabelText(text);
  // Each message makes a new overlay, so a hidden one has to leave its host or they would pile up
  // there.
  hud->setRemoveFromSuperViewOnHide(true);
  hud->setDimBackground(false);
  return hud;
}

std::shared_ptr<ui::ProgressHUD> showMessage(const std::string& text) {
  return showMessageToView(text, nullptr);
}

void hideHUDForView(const std::shared_ptr<ui::View>& view) {
  if (auto host = viewOrLastWindow(view)) ui::ProgressHUD::hideHUDForViewAnimated(host, true);
}

void hideHUD() {
  hideHUDForView(nullptr);
}

void showIconView(const std::string& text, const std::string& icon, const std::shared_ptr<ui::View>& view) {
  auto host = viewOrLastWindow(view);
  if (!host) return;
  auto hud = ui::ProgressHUD::showHUDAddedToAnimated(host, true);
  // The icon goes in before the text so that the overlay's record of the text names the icon too.
  hud->setCustomView(ui::ImageView::create(ui::Image::named(std::string(kBundleFolder) + "/" + icon)));
  hud->setMode(ui::ProgressHUD::Mode::customView);
  hud->setLabelText(text);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hideAfterDelay(true, kIconHideDelay);
}

void showErrorToView(const std::string& text, const std::shared_ptr<ui::View>& view) {
  showIconView(text, "error.png", view);
}

void showSuccessToView(const std::string& text, const std::shared_ptr<ui::View>& view) {
  showIconView(text, "success.png", view);
}

void showError(const std::string& text) {
  showErrorToView(text, nullptr);
}

void showSuccess(const std::string& text) {
  showSuccessToView(text, nullptr);
}

}  // namespace HudShortcuts
