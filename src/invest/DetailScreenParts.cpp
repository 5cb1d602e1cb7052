/*
 * Builds the pieces that detail screens share, as free functions that work on the screen, table,
 * button or window slot passed to them. The tabs table has to be made before its rows are
 * requested, and with the same identifier, because making it registers the row class. Opening the
 * calculator fills the caller's window slot and closing empties it, so the slot tells whether a
 * calculator is up.
 */
#include "invest/DetailScreenParts.h"

#include "core/session/ZHttpService.h"
#include "invest/FinancialAllViewController.h"
#include "invest/FinancialLowTableViewCell.h"
#include "invest/FinancialModel.h"
#include "invest/ImmediateInvestmentViewController.h"
#include "invest/InvestCommon.h"
#include "invest/calculateView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/ImageView.h"
#include "shell/ScreenFactory.h"

namespace DetailScreenParts {

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kClosedGrey = ui::Color::rgb255(210, 210, 210);

ui::Size screenSize() {
  return ui::Screen::main().bounds().size;
}

}  // namespace

std::shared_ptr<ui::View> sectionBand() {
  auto band = ui::View::create(InvestCommon::scaledRect(0, 0, 320, 10));
  band->layer().setBorderWidth(0.5);
  band->layer().setBorderColor(ui::Color::rgb255(220, 220, 220));
  band->setBackgroundColor(ui::Color::rgb255(241, 236, 234));
  return band;
}

std::shared_ptr<ui::TableViewCell> disclosureRow(const std::shared_ptr<ui::TableView>& tableView,
                                                 const char* identifier, const std::vector<std::string>& rows,
                                                 const ui::IndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::defaultStyle, identifier);
  // A row beyond the titles still gets a cell with its arrow; only the text is left as it was.
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows.size())) {
    cell->textLabel()->setText(rows[indexPath.row]);
  }
  cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
  return cell;
}

void goBack(ui::ViewController& screen) {
  auto navigation = screen.navigationController();
  // Popping can leave the screen only when another one lies beneath it. The first screen of a
  // stack, or one without a navigation controller, is dismissed instead.
  if (navigation && navigation->viewControllers().size() > 1 &&
      navigation->viewControllers().front().get() != &screen) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  screen.dismissViewController(true);
}

// Title, enabled state and colour all follow from `open`, so they cannot disagree: a closed
// product shows the ended title on grey and takes no taps.
void showPurchaseState(ui::Button& button, bool open, const std::string& openTitle) {
  button.setTitleForState(open ? openTitle : InvestCommon::kEnded, ui::ControlState::normal);
  button.setEnabled(open);
  button.setBackgroundColor(open ? kRed : kClosedGrey);
}

std::shared_ptr<ui::TableView> tabsTable(const ui::Rect& panelFrame, const char* identifier) {
  const ui::Size screen = screenSize();
  // The table starts 10 points below the panel. Its height is what remains after the panel, that
  // gap, 45/568 of the screen and 64 points: on a 568-point screen with a 200-point panel, 568 -
  // 200 - 10 - 45 - 64 = 249.
  auto table = ui::TableView::create(
      ui::Rect(0, panelFrame.maxY() + 10, screen.width,
               screen.height - panelFrame.height() - 10 - screen.height * 45 / 568 - 64),
      ui::TableViewStyle::plain);
  table->setBackgroundColor(ui::Color::rgb255(241, 236, 234));
  table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::none);
  table->registerClassForCellReuseIdentifier<FinancialLowTableViewCell>(identifier);
  return table;
}

double tabRowHeight() {
  // The row height grows with the screen: 45 points at a height of 568, about 52.8 at 667.
  // tabsTable subtracts the same fraction from its height.
  return screenSize().height * 45 / 568;
}

std::shared_ptr<ui::TableViewCell> tabRow(const std::shared_ptr<ui::TableView>& tableView,
                                          const char* identifier, const ui::IndexPath& indexPath) {
  static const char* const kTitles[] = {"项目详情", "风控措施", "投资记录"};
  // The cast is unchecked, so the identifier must be the one given to tabsTable, which registers
  // this cell class under it.
  auto cell = std::static_pointer_cast<FinancialLowTableViewCell>(
      tableView->dequeueReusableCellWithIdentifierForIndexPath(identifier, indexPath));
  if (indexPath.row >= 0 && indexPath.row < 3) cell->textLabel()->setText(kTitles[indexPath.row]);
  cell->textLabel()->setFont(ui::Font::systemFontOfSize(screenSize().height * 15 / 568));
  cell->textLabel()->setTextColor(ui::Color::rgb255(34, 34, 34));
  cell->setAccessoryView(ui::ImageView::create(ui::Image::named("more")));
  // Cells are reused after a reload, so a row that gets the last row's cell takes its line back.
  if (indexPath.row == 2) {
    // The last of the three rows shows no line beneath it.
    cell->lineView()->removeFromSuperview();
  } else if (!cell->lineView()->superview()) {
    cell->addSubview(cell->lineView());
  }
  return cell;
}

void openTabs(ui::ViewController& screen, int row, long id, const std::string& title) {
  auto tabs = FinancialAllViewController::create();
  tabs->setCont(row);
  tabs->setID(id);
  tabs->setTitle(title);
  // Without a navigation controller the new screen is simply dropped.
  if (auto navigation = screen.navigationController()) navigation->pushViewController(tabs, true);
}

std::shared_ptr<ui::View> purchaseBar(ui::View& screenView) {
  // Sits on the bottom 49 points of the screen's view. The position is computed once from the
  // view's present height, so that height must be settled by now; adding the bar to the view is
  // left to the caller.
  auto bar = ui::View::create(ui::Rect(0, screenView.frame().height() - 49, screenSize().width, 49));
  bar->setBackgroundColor(ui::Color::rgb255(240, 235, 233));
  return bar;
}

void investOrLogin(ui::ViewController& screen, long id) {
  // Without a login the login screen comes up in a navigation controller of its own and the
  // function ends. The id is not passed along, so the bidding screen does not follow from this
  // call.
  if (ZHttpService::isNotLogin()) {
    auto login = ui::NavigationController::initWithRootViewController(
        ScreenFactory::make(ScreenFactory::Screen::login));
    screen.presentViewController(login, true);
    return;
  }
  auto bidding = ImmediateInvestmentViewController::create();
  bidding->setID(id);
  if (auto navigation = screen.navigationController()) navigation->pushViewController(bidding, true);
}

std::shared_ptr<calculateView> openCalculator(std::shared_ptr<ui::Window>& slot,
                                              const std::shared_ptr<ui::TapGestureRecognizer>& tap,
                                              std::shared_ptr<FinancialModel> product,
                                              std::function<void()> close) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  auto window = ui::Window::create(ui::Rect(0, 0, screen.width, screen.height));
  window->setBackgroundColor(ui::Color::clearColor());
  // A separate window at status-bar level lies above the app's normal windows, so the mask also
  // covers the navigation bar.
  window->setWindowLevel(ui::Window::kLevelStatusBar);
  window->setAlpha(1);
  window->setHidden(false);
  window->addGestureRecognizer(tap);
  auto mask = ui::ImageView::create(ui::Rect(0, 0, screen.width, screen.height));
  mask->setImage(ui::Image::named("zhezhao"));
  window->addSubview(mask);
  // The caller's slot shares ownership of the window, which keeps it alive after this function
  // returns.
  slot = window;

  auto calculator = calculateView::create();
  calculator->setTag(20);
  calculator->setBackgroundColor(ui::Color::whiteColor());
  calculator->setAlpha(1);
  calculator->layer().setCornerRadius(5);
  calculator->setFrame(InvestCommon::scaledRect(15, 104, 290, 174));
  calculator->setModel(std::move(product));
  // Added after the mask, so the calculator lies over it.
  window->addSubview(calculator);
  // As the recognizer's delegate, the calculator can decide which touches count as this tap.
  tap->setDelegate(calculator);
  calculator->setCloseAction(std::move(close));
  // Focus comes last because a field can take the keyboard only once it is in a window.
  calculator->calculateField()->becomeFirstResponder();
  return calculator;
}

void closeCalculator(std::shared_ptr<ui::Window>& slot, const std::shared_ptr<calculateView>& calculator) {
  // The window is hidden while the slot still holds it, since the reset may release the last
  // reference. Either argument may be null, and a second call finds the slot empty and leaves the
  // window alone.
  if (slot) slot->setHidden(true);
  slot.reset();
  if (calculator) calculator->calculateField()->resignFirstResponder();
}

void closeCalculatorOf(std::shared_ptr<ui::Window>& slot, const std::shared_ptr<calculateView>& calculator) {
  // Closes only when this calculator is the one in the slot's window, so a late request from an
  // earlier calculator leaves a newer window open.
  if (!calculator || !slot || calculator->window() != slot) return;
  closeCalculator(slot, calculator);
}

}  // namespace DetailScreenParts
