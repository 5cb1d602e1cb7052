/*
 * Shows two kinds of WebKit request, an option menu and a script dialog, as the platform's own
 * sheet and alert. Each wrapper holds a reference on its WebKit object, hands the view a weak
 * pointer to itself as delegate, and turns the clicked button's index into the answer WebKit gets.
 * A wrapper must therefore be owned by a shared_ptr before it is shown, or no click finds it. In
 * both, answered_ lets the request be settled once, by a click, by the page or by destruction.
 */
#include "platform/host/web/PageDialogs.h"

#include <optional>
#include <string>

#include "platform/base/RunLoop.h"
#include "platform/ui/web/WebView.h"

namespace host {

PickList::PickList(WebKitOptionMenu* menu) : menu_(WEBKIT_OPTION_MENU(g_object_ref(menu))) {
  closed_ = g_signal_connect(menu_, "close", G_CALLBACK(onClosed), this);
}

PickList::~PickList() {
  // Disconnected before the close below, whose signal would otherwise run onClosed on an object
  // being destroyed.
  g_signal_handler_disconnect(menu_, closed_);
  if (!answered_) webkit_option_menu_close(menu_);
  g_object_unref(menu_);
  if (auto sheet = sheet_.lock())
    sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
}

void PickList::showOver(ui::WebView& page) {
  std::vector<std::string> titles;
  int selected = -1;
  const guint count = webkit_option_menu_get_n_items(menu_);
  for (guint i = 0; i < count && static_cast<int>(titles.size()) < kMostShown; ++i) {
    WebKitOptionMenuItem* item = webkit_option_menu_get_item(menu_, i);
    if (!item || webkit_option_menu_item_is_group_label(item) || !webkit_option_menu_item_is_enabled(item))
      continue;
    // Counted in shown rows, not menu items; it stays -1 when the selected option is disabled or
    // past the last row shown.
    if (webkit_option_menu_item_is_selected(item)) selected = static_cast<int>(titles.size());
    const char* label = webkit_option_menu_item_get_label(item);
    titles.emplace_back(label ? label : "");
    // Keeps each row's place in the menu, since skipped items shift the rows: a group label, A, a
    // disabled B and C give {1, 3}, so a click on the second row activates item 3.
    items_.push_back(static_cast<int>(i));
  }
  auto sheet = ui::ActionSheet::create("", weak_from_this(), std::string("取消"), std::nullopt, titles);
  // The option in force now is marked, as the phone's list marks it.
  if (selected >= 0) sheet->setMarkedButtonIndex(sheet->firstOtherButtonIndex() + selected);
  sheet_ = sheet;
  sheet->showInView(page.shared_from_this());
}

void PickList::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
  if (answered_) return;
  // Set before the menu is closed, because closing emits the signal that runs onClosed, which must
  // then do nothing.
  answered_ = true;
  const int choice = buttonIndex - sheet.firstOtherButtonIndex();
  if (buttonIndex != sheet.cancelButtonIndex() && choice >= 0 && choice < static_cast<int>(items_.size())) {
    webkit_option_menu_activate_item(menu_, static_cast<guint>(items_[static_cast<std::size_t>(choice)]));
  }
  webkit_option_menu_close(menu_);
}

void PickList::onClosed(WebKitOptionMenu*, gpointer data) {
  auto* self = static_cast<PickList*>(data);
  if (self->answered_) return;
  self->answered_ = true;
  // The weak pointer lets the list go before this runs. With answered_ already set, a click
  // reported by the dismissal activates nothing.
  base::RunLoop::main().post([weak = self->weak_from_this()] {
    auto list = weak.lock();
    if (auto sheet = list ? list->sheet_.lock() : nullptr)
      sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), true);
  });
}

PageDialog::PageDialog(WebKitScriptDialog* dialog) : dialog_(webkit_script_dialog_ref(dialog)) {}

PageDialog::~PageDialog() {
  // A dialog dropped without an answer is still closed, so the page's script does not stay waiting
  // on it.
  if (!answered_) webkit_script_dialog_close(dialog_);
  webkit_script_dialog_unref(dialog_);
  if (auto alert = alert_.lock())
    alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
}

bool PageDialog::shows(WebKitScriptDialog* dialog) {
  return webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_PROMPT;
}

void PageDialog::show() {
  // An alert gets the one button; the other kinds also get a cancel button, whose index later
  // means "no".
  const bool asks = webkit_script_dialog_get_dialog_type(dialog_) != WEBKIT_SCRIPT_DIALOG_ALERT;
  const char* message = webkit_script_dialog_get_message(dialog_);
  auto alert = ui::AlertView::create("", message ? message : "", weak_from_this(),
                                     asks ? std::optional<std::string>("取消") : std::nullopt, {"确定"});
  alert_ = alert;
  alert->show();
}

void PageDialog::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
  if (answered_) return;
  answered_ = true;
  // An alert has no answer to set; for the others it must be set before the close, which sends it
  // to the page.
  if (webkit_script_dialog_get_dialog_type(dialog_) != WEBKIT_SCRIPT_DIALOG_ALERT)
    webkit_script_dialog_confirm_set_confirmed(dialog_, buttonIndex != alert.cancelButtonIndex());
  webkit_script_dialog_close(dialog_);
}

}  // namespace host
