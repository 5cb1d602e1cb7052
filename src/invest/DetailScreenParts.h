#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/TableView.h"

class calculateView;
class FinancialModel;

// The pieces the product and claim detail screens have in common: the band over their rows, the rows
// themselves, the way back, the state of the purchase bar, the login gate before bidding and the
// calculator's overlay.
namespace DetailScreenParts {

// The thin band that heads the rows under the detail headers.
std::shared_ptr<ui::View> sectionBand();

// A row naming one of rows, with the arrow that says it opens another screen.
std::shared_ptr<ui::TableViewCell> disclosureRow(const std::shared_ptr<ui::TableView>& tableView,
                                                 const char* identifier, const std::vector<std::string>& rows,
                                                 const ui::IndexPath& indexPath);

// Opened on a stack of its own the screen closes that stack; pushed onto another it goes back.
void goBack(ui::ViewController& screen);

// The purchase button offers openTitle while open, and says it has ended otherwise.
void showPurchaseState(ui::Button& button, bool open, const std::string& openTitle);

// The table of the rows "项目详情", "风控措施" and "投资记录" under the panel at panelFrame, whose rows
// are dequeued as identifier.
std::shared_ptr<ui::TableView> tabsTable(const ui::Rect& panelFrame, const char* identifier);
double tabRowHeight();
std::shared_ptr<ui::TableViewCell> tabRow(const std::shared_ptr<ui::TableView>& tableView,
                                          const char* identifier, const ui::IndexPath& indexPath);
// Opens the tabs of the loan id on the page of row.
void openTabs(ui::ViewController& screen, int row, long id, const std::string& title);

// The bar along the foot of screenView that holds the purchase button.
std::shared_ptr<ui::View> purchaseBar(ui::View& screenView);

// Without a session the login screen comes up; with one the bidding page for the product.
void investOrLogin(ui::ViewController& screen, long id);

// Puts up the dimmed overlay window (kept in slot, closed by tap) with the calculator on it for product.
// `close` is what the tap does, for the keys that close it.
std::shared_ptr<calculateView> openCalculator(std::shared_ptr<ui::Window>& slot,
                                              const std::shared_ptr<ui::TapGestureRecognizer>& tap,
                                              std::shared_ptr<FinancialModel> product,
                                              std::function<void()> close);

// Takes the overlay in slot down and the keyboard with it.
void closeCalculator(std::shared_ptr<ui::Window>& slot, const std::shared_ptr<calculateView>& calculator);
// The screen that opened the calculator is going (back, a tab, a pushed or presented screen, a flow):
// the calculator goes with it, or it would stay over screens that never opened it, taking every tap.
// Another screen's calculator in the slot stays.
void closeCalculatorOf(std::shared_ptr<ui::Window>& slot, const std::shared_ptr<calculateView>& calculator);

}  // namespace DetailScreenParts
