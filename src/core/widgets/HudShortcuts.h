#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/View.h"

// One-line ways for screens to put the progress overlay on a view and take it off again. Wherever a
// view may be null, null means the application's last window.
namespace HudShortcuts {

// Folder of the overlay's own icons among the named images.
inline constexpr const char* kBundleFolder = "ProgressHUD.bundle";
// An icon overlay goes away by itself after this many seconds.
inline constexpr double kIconHideDelay = 0.7;

// A busy overlay with `text`, not dimming what lies behind it, removed from its view when hidden.
// Null when there is no view to put it on (no window at all).
std::shared_ptr<ui::ProgressHUD> showMessageToView(const std::string& text,
                                                   const std::shared_ptr<ui::View>& view);
std::shared_ptr<ui::ProgressHUD> showMessage(const std::string& text);

// Hides the overlay shown last on the view, animated; nothing when it has none.
void hideHUDForView(const std::shared_ptr<ui::View>& view);
void hideHUD();

// An overlay showing the icon `icon` (a file of kBundleFolder) over `text`; it hides itself.
void showIconView(const std::string& text, const std::string& icon, const std::shared_ptr<ui::View>& view);
void showErrorToView(const std::string& text, const std::shared_ptr<ui::View>& view);
void showSuccessToView(const std::string& text, const std::shared_ptr<ui::View>& view);
void showError(const std::string& text);
void showSuccess(const std::string& text);

}  // namespace HudShortcuts
