/*
 * Drives a small app made of a list, a form, a help screen and tabs, with each screen writing its
 * lifecycle calls to one shared log. A tapped row pushes the form onto the list's navigation
 * controller; the form asks for confirmation, plays a timed submission on the main run loop and
 * pops itself. Controllers build their views in viewDidLoad and pass the log on to the screens
 * they open. Blocks and delegates refer to a controller weakly, so a pending timer does not keep a
 * closed screen alive.
 */
#include "DemoScreens.h"

#include "platform/base/RunLoop.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/NavigationItem.h"
#include "platform/ui/views/ProgressHUD.h"
#include "platform/ui/views/TabBarItem.h"

namespace demo {

namespace {

const ui::Color kBrandRed = ui::Color::rgb255(191, 46, 46);

// The cast is unchecked, so T must be the controller's real type. The controller must already be
// held by a shared_ptr, which rules out calling this from a constructor.
template <class T>
std::shared_ptr<T> selfOf(ui::ViewController& controller) {
  return std::static_pointer_cast<T>(controller.shared_from_this());
}

}  // namespace

// Subclasses that override viewDidLoad call this first, so their entry is written before they
// build any views. The log is used without a null check, so each screen needs one.
void LoggingController::viewDidLoad() {
  log_->add(name_ + ".viewDidLoad");
}
void LoggingController::viewWillAppear(bool) {
  log_->add(name_ + ".viewWillAppear");
}
void LoggingController::viewDidAppear(bool) {
  log_->add(name_ + ".viewDidAppear");
}
void LoggingController::viewWillDisappear(bool) {
  log_->add(name_ + ".viewWillDisappear");
}
void LoggingController::viewDidDisappear(bool) {
  log_->add(name_ + ".viewDidDisappear");
}

// The list.

std::shared_ptr<ProjectListController> ProjectListController::create(std::shared_ptr<Lifecycle> log,
                                                                     int rows) {
  return ui::ViewController::make<ProjectListController>(std::move(log), rows);
}

// The title is set here, before the view is loaded, so a navigation bar can use it at once; the
// back button of a pushed form carries it too.
ProjectListController::ProjectListController(std::shared_ptr<Lifecycle> log, int rows)
    : LoggingController("List", std::move(log)), rows_(rows) {
  setTitle("项目列表");
}

void ProjectListController::viewDidLoad() {
  LoggingController::viewDidLoad();
  // As the client's screens do: the table starts under the navigation bar, not behind it.
  setEdgesForExtendedLayout(ui::RectEdge::none);
  view()->setBackgroundColor(ui::Color::whiteColor());
  tableView_ = ui::TableView::create(view()->bounds());
  tableView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  tableView_->setRowHeight(kRowHeight);
  tableView_->setAccessibilityIdentifier("projects");
  // The table belongs to the controller and keeps this factory, so the factory must not own the
  // controller in turn.
  std::weak_ptr<ProjectListController> weak = selfOf<ProjectListController>(*this);
  tableView_->registerCellFactoryForCellReuseIdentifier(
      [weak](const std::string& identifier) -> std::shared_ptr<ui::TableViewCell> {
        // Only the count depends on the controller; a cell is returned even when the controller is
        // gone.
        if (auto self = weak.lock()) ++self->cellsMade_;
        return ui::TableViewCell::create(ui::TableViewCellStyle::subtitle, identifier);
      },
      "project");
  auto self = selfOf<ProjectListController>(*this);
  tableView_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  tableView_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  view()->addSubview(tableView_);
}

int ProjectListController::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return rows_;
}

// A cell may come back from another row, so the texts, the font, the colour and the accessory are
// set on each call and nothing is left over from its earlier use.
std::shared_ptr<ui::TableViewCell> ProjectListController::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifierForIndexPath("project", indexPath);
  // Rows count from zero and projects from one; the detail screen is given the same number.
  const int number = indexPath.row + 1;
  cell->textLabel()->setText("项目 " + std::to_string(number));
  cell->textLabel()->setFont(ui::Font::systemFontOfSize(16));
  // Rates step through a small table so neighbouring rows differ.
  static const char* const kRates[] = {"8.50", "9.00", "10.20", "12.00"};
  // Rate and term both follow the row modulo 4. Row 5 gives 5 % 4 = 1, hence "年化 9.00% · 期限 6 个月",
  // the term being 3 * (1 + 1).
  cell->detailTextLabel()->setText(std::string("年化 ") + kRates[indexPath.row % 4] + "% · 期限 " +
                                   std::to_string(3 * (1 + indexPath.row % 4)) + " 个月");
  cell->detailTextLabel()->setTextColor(ui::Color::rgb255(128, 128, 128));
  cell->setAccessoryType(ui::TableViewCellAccessoryType::disclosureIndicator);
  return cell;
}

void ProjectListController::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                                             const ui::IndexPath& indexPath) {
  // Clears the highlight, so the row is not still marked when the user comes back from the detail.
  tableView->deselectRowAtIndexPathAnimated(indexPath, true);
  // Without a navigation controller a tap does no more than deselect the row.
  if (auto nav = navigationController())
    nav->pushViewControllerAnimated(ProjectDetailController::create(log(), indexPath.row + 1), true);
}

// The form.

std::shared_ptr<ProjectDetailController> ProjectDetailController::create(std::shared_ptr<Lifecycle> log,
                                                                         int project) {
  return ui::ViewController::make<ProjectDetailController>(std::move(log), project);
}

// Title and bottom bar setting are fixed at construction, so they are in place before the list
// pushes the screen.
ProjectDetailController::ProjectDetailController(std::shared_ptr<Lifecycle> log, int project)
    : LoggingController("Detail", std::move(log)), project_(project) {
  setTitle("项目 " + std::to_string(project));
  setHidesBottomBarWhenPushed(true);
}

void ProjectDetailController::viewDidLoad() {
  LoggingController::viewDidLoad();
  setEdgesForExtendedLayout(ui::RectEdge::none);
  auto root = view();
  root->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
  // Leaves 20 points on each side: a screen 320 wide gives fields of 280. The frames below are
  // fixed from this and are not computed again later.
  const double width = ui::Screen::main().bounds().width() - 40;

  auto heading = ui::Label::create(ui::Rect(20, 16, width, 24));
  heading->setText("认购项目 " + std::to_string(project_));
  heading->setFont(ui::Font::boldSystemFontOfSize(18));
  root->addSubview(heading);

  phone_ = ui::TextField::create(ui::Rect(20, 52, width, 40));
  phone_->setPlaceholder("手机号");
  phone_->setKeyboardType(ui::KeyboardType::numberPad);
  phone_->setBorderStyle(ui::TextBorderStyle::roundedRect);
  phone_->setClearButtonMode(ui::TextFieldViewMode::whileEditing);
  root->addSubview(phone_);

  password_ = ui::TextField::create(ui::Rect(20, 104, width, 40));
  password_->setPlaceholder("密码");
  password_->setSecureTextEntry(true);
  password_->setBorderStyle(ui::TextBorderStyle::roundedRect);
  root->addSubview(password_);

  submit_ = ui::Button::create(ui::Rect(20, 164, width, 44));
  submit_->setTitleForState("提交", ui::ControlState::normal);
  submit_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  submit_->setBackgroundColor(kBrandRed);
  submit_->layer().setCornerRadius(5);
  // The button and the bar item are kept by this screen, so their blocks hold it weakly and do
  // nothing once it is gone.
  std::weak_ptr<ProjectDetailController> weak = selfOf<ProjectDetailController>(*this);
  submit_->addAction(
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->submit();
      },
      ui::ControlEvents::touchUpInside);
  root->addSubview(submit_);

  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::initWithTitleStyleTargetAction(
      "帮助", ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->openHelp();
      }));
}

// Ends editing first, so no field is still being edited when an alert appears. A number of the
// wrong length ends in a hint; otherwise nothing is recorded until alertViewClickedButtonAtIndex
// hears the confirming button.
void ProjectDetailController::submit() {
  view()->endEditing(true);
  const std::string phone = phone_->text();
  // The size is in bytes, one for each digit: "1380" has 4 and gets the hint, "13800000000" has 11
  // and goes on.
  if (phone.size() != 11) {
    // This alert gets an empty delegate, so closing it does not reach
    // alertViewClickedButtonAtIndex.
    ui::AlertView::create("提示", "请输入 11 位手机号", {}, std::string("确定"))->show();
    return;
  }
  // Kept in a member so that the callback can tell this alert from another; a later submission
  // replaces it.
  confirm_ =
      ui::AlertView::create("确认提交", "手机号 " + phone,
                            std::weak_ptr<ui::AlertViewDelegate>(selfOf<ProjectDetailController>(*this)),
                            std::string("取消"), {"确定"});
  confirm_->show();
}

// Acts only on the confirming button of the alert that submit() made last; "取消" leaves the form as
// it was.
void ProjectDetailController::alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) {
  if (&alertView != confirm_.get() || buttonIndex != alertView.firstOtherButtonIndex()) return;
  // The number is recorded at once, before the pretended request ends, so a caller can read it
  // while the overlay still shows.
  submitted_.push_back(phone_->text());
  auto root = view();
  auto busy = ui::ProgressHUD::showHUDAddedToAnimated(root, true);
  busy->setLabelText("提交中...");
  std::weak_ptr<ProjectDetailController> weak = selfOf<ProjectDetailController>(*this);
  // The answer of a request that takes a second, then back to the list once the message was read.
  base::RunLoop::main().after(1.0, [weak] {
    // The form may have been closed during the second of waiting; then there is neither a message
    // nor a pop.
    auto self = weak.lock();
    if (!self) return;
    // The busy overlay goes without animation, so it does not fade out under the message put on
    // the same view next.
    ui::ProgressHUD::hideHUDForViewAnimated(self->view(), false);
    auto done = ui::ProgressHUD::showHUDAddedToAnimated(self->view(), true);
    done->setMode(ui::ProgressHUD::Mode::text);
    done->setLabelText("提交成功");
    done->setRemoveFromSuperViewOnHide(true);
    done->hideAfterDelay(true, 0.6);
    // Starts together with the 0.6 seconds of hideAfterDelay, so the message leaves as the pop
    // begins: confirmed at 0, message at 1.0, pop at 1.6. Changing one delay calls for changing
    // the other.
    base::RunLoop::main().after(0.6, [weak] {
      if (auto self = weak.lock())
        if (auto nav = self->navigationController()) nav->popViewControllerAnimated(true);
    });
  });
}

// The help screen gets a navigation controller of its own, which gives it a bar to carry "关闭". It
// writes to the same log, so its entries fall between those of the form.
void ProjectDetailController::openHelp() {
  auto help = ui::NavigationController::initWithRootViewController(HelpController::create(log()));
  presentViewControllerAnimatedCompletion(help, true);
}

// Help.

std::shared_ptr<HelpController> HelpController::create(std::shared_ptr<Lifecycle> log) {
  return ui::ViewController::make<HelpController>(std::move(log));
}

HelpController::HelpController(std::shared_ptr<Lifecycle> log) : LoggingController("Help", std::move(log)) {
  setTitle("帮助");
}

void HelpController::viewDidLoad() {
  LoggingController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  setEdgesForExtendedLayout(ui::RectEdge::none);
  auto text = ui::Label::create(ui::Rect(20, 20, ui::Screen::main().bounds().width() - 40, 80));
  text->setNumberOfLines(0);
  text->setText("认购前请阅读项目说明。手机号用于接收通知。");
  view()->addSubview(text);
  std::weak_ptr<HelpController> weak = selfOf<HelpController>(*this);
  navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithTitleStyleTargetAction(
      "关闭", ui::BarButtonItem::Style::plain, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) self->dismissViewControllerAnimatedCompletion(true);
      }));
}

// Tabs.

namespace {

// A tab with nothing but a centred caption made from its title: "发现" reads "发现页". The name goes to
// the log and is separate from the title on screen.
class PlainTab : public LoggingController {
 public:
  PlainTab(std::string name, std::string title, std::shared_ptr<Lifecycle> log)
      : LoggingController(std::move(name), std::move(log)) {
    setTitle(std::move(title));
  }
  void viewDidLoad() override {
    LoggingController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::whiteColor());
    auto label = ui::Label::create(ui::Rect(0, 200, ui::Screen::main().bounds().width(), 30));
    label->setTextAlignment(ui::TextAlignment::center);
    label->setText(title() + "页");
    view()->addSubview(label);
  }
};

}  // namespace

std::shared_ptr<DemoTabBarController> DemoTabBarController::create(std::shared_ptr<Lifecycle> log, int rows) {
  return ui::ViewController::make<DemoTabBarController>(std::move(log), rows);
}

// Builds the tabs after the base class has set itself up. The list is also kept in list_, because
// the tab bar controller is handed only the navigation controllers around the screens.
void DemoTabBarController::didInitialize() {
  ui::TabBarController::didInitialize();
  list_ = ProjectListController::create(log_, rows_);
  std::vector<std::shared_ptr<ui::ViewController>> roots = {
      list_, ui::ViewController::make<PlainTab>("Discover", "发现", log_),
      ui::ViewController::make<PlainTab>("Me", "我", log_)};
  // Runs parallel to roots: the loop reads titles[i] for each root, so a tab added to one needs an
  // entry in the other.
  const char* const titles[] = {"项目", "发现", "我"};
  std::vector<std::shared_ptr<ui::ViewController>> tabs;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    auto nav = ui::NavigationController::initWithRootViewController(roots[i]);
    // The item is set on the navigation controller, since that is what the tab bar controller
    // receives, not the screen inside it.
    nav->setTabBarItem(ui::TabBarItem::initWithTitleImageSelectedImage(titles[i], nullptr, nullptr));
    tabs.push_back(nav);
  }
  setViewControllers(tabs);
}

std::shared_ptr<ui::NavigationController> makeListNavigation(std::shared_ptr<Lifecycle> log, int rows) {
  return ui::NavigationController::initWithRootViewController(
      ProjectListController::create(std::move(log), rows));
}

}  // namespace demo
