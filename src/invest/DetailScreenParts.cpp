#include "invest/DetailScreenParts.h"

#include "core/session/ZHttpService.h"
#include "invest/FinancialModel.h"
#include "invest/ImmediateInvestmentViewController.h"
#include "invest/InvestCommon.h"
#include "invest/calculateView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/ScreenFactory.h"

namespace DetailScreenParts {

namespace {

const ui::Color kRed = ui::Color::rgb255(191, 46, 46);
const ui::Color kClosedGrey = ui::Color::rgb255(210, 210, 210);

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
  if (indexPath.row >= 0 && indexPath.row < static_cast<int>(rows.size())) {
    cell->textLabel()->setText(rows[indexPath.row]);
  }
  cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
  return cell;
}

void goBack(ui::ViewController& screen) {
  auto navigation = screen.navigationController();
  if (navigation && navigation->viewControllers().size() > 1 &&
      navigation->viewControllers().front().get() != &screen) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  screen.dismissViewController(true);
}

void showPurchaseState(ui::Button& button, bool open, const std::string& openTitle) {
  button.setTitleForState(open ? openTitle : InvestCommon::kEnded, ui::ControlState::normal);
  button.setEnabled(open);
  button.setBackgroundColor(open ? kRed : kClosedGrey);
}

void investOrLogin(ui::ViewController& screen, long id) {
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
                                              std::shared_ptr<FinancialModel> product) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  auto window = ui::Window::create(ui::Rect(0, 0, screen.width, screen.height));
  window->setBackgroundColor(ui::Color::clearColor());
  window->setWindowLevel(ui::Window::kLevelStatusBar);
  window->setAlpha(1);
  window->setHidden(false);
  window->addGestureRecognizer(tap);
  auto mask = ui::ImageView::create(ui::Rect(0, 0, screen.width, screen.height));
  mask->setImage(ui::Image::named("zhezhao"));
  window->addSubview(mask);
  slot = window;

  auto calculator = calculateView::create();
  calculator->setTag(20);
  calculator->setBackgroundColor(ui::Color::whiteColor());
  calculator->setAlpha(1);
  calculator->layer().setCornerRadius(5);
  calculator->setFrame(InvestCommon::scaledRect(15, 104, 290, 174));
  calculator->setModel(std::move(product));
  window->addSubview(calculator);
  calculator->calculateField()->becomeFirstResponder();
  return calculator;
}

void closeCalculator(std::shared_ptr<ui::Window>& slot, const std::shared_ptr<calculateView>& calculator) {
  if (slot) slot->setHidden(true);
  slot.reset();
  if (calculator) calculator->calculateField()->resignFirstResponder();
}

}  // namespace DetailScreenParts
