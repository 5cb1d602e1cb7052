#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/TabBarController.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/TextField.h"

// A small family of screens that uses the platform the way the client's screens do: a navigation
// controller over a long table whose rows open a form with an alert, a help screen presented over it,
// and a tab bar of three. The driver's and the painter's tests run it, and the painting benchmark paints it.
namespace demo {

// The lifecycle calls of the demo screens in the order they came, as "List.viewWillAppear".
class Lifecycle {
 public:
  void add(std::string entry) { entries_.push_back(std::move(entry)); }
  // The calls so far, forgetting them.
  std::vector<std::string> take() { return std::exchange(entries_, {}); }
  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;
};

class LoggingController : public ui::ViewController {
 public:
  LoggingController(std::string name, std::shared_ptr<Lifecycle> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  const std::string& name() const { return name_; }

 protected:
  const std::shared_ptr<Lifecycle>& log() const { return log_; }

 private:
  std::string name_;
  std::shared_ptr<Lifecycle> log_;
};

// "项目 1" ... "项目 N", 60 points a row (the table's row height: no per-row heights, so a long list
// costs no more to lay out than a short one); a tap opens the row's detail.
class ProjectListController : public LoggingController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 60;
  static std::shared_ptr<ProjectListController> create(std::shared_ptr<Lifecycle> log, int rows = 1000);
  ProjectListController(std::shared_ptr<Lifecycle> log, int rows);

  void viewDidLoad() override;

  std::shared_ptr<ui::TableView> tableView() const { return tableView_; }
  // Cells made so far (not counting reuse).
  int cellsMade() const { return cellsMade_; }
  void setRowCount(int rows) { rows_ = rows; }

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  int rows_;
  int cellsMade_ = 0;
  std::shared_ptr<ui::TableView> tableView_;
};

// A form: phone number, password and "提交". Submitting asks for confirmation in an alert; confirming
// shows the progress overlay for a second, then "提交成功", and returns to the list 0.6 seconds later.
// "帮助" in the bar presents the help screen.
class ProjectDetailController : public LoggingController, public ui::AlertViewDelegate {
 public:
  static std::shared_ptr<ProjectDetailController> create(std::shared_ptr<Lifecycle> log, int project);
  ProjectDetailController(std::shared_ptr<Lifecycle> log, int project);

  void viewDidLoad() override;
  void alertViewClickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  std::shared_ptr<ui::TextField> phoneField() const { return phone_; }
  std::shared_ptr<ui::TextField> passwordField() const { return password_; }
  std::shared_ptr<ui::Button> submitButton() const { return submit_; }
  // The numbers sent, one per confirmed submission.
  const std::vector<std::string>& submitted() const { return submitted_; }

 private:
  void submit();
  void openHelp();

  int project_;
  std::shared_ptr<ui::TextField> phone_;
  std::shared_ptr<ui::TextField> password_;
  std::shared_ptr<ui::Button> submit_;
  std::shared_ptr<ui::AlertView> confirm_;
  std::vector<std::string> submitted_;
};

// Presented in its own navigation controller; "关闭" dismisses it.
class HelpController : public LoggingController {
 public:
  static std::shared_ptr<HelpController> create(std::shared_ptr<Lifecycle> log);
  explicit HelpController(std::shared_ptr<Lifecycle> log);
  void viewDidLoad() override;
};

// Three tabs, each in a navigation controller: "项目" (the list), "发现" and "我".
class DemoTabBarController : public ui::TabBarController {
 public:
  static std::shared_ptr<DemoTabBarController> create(std::shared_ptr<Lifecycle> log, int rows = 1000);
  DemoTabBarController(std::shared_ptr<Lifecycle> log, int rows) : log_(std::move(log)), rows_(rows) {}
  void didInitialize() override;

  std::shared_ptr<ProjectListController> list() const { return list_; }

 private:
  std::shared_ptr<Lifecycle> log_;
  int rows_;
  std::shared_ptr<ProjectListController> list_;
};

// The list inside a navigation controller, without tabs.
std::shared_ptr<ui::NavigationController> makeListNavigation(std::shared_ptr<Lifecycle> log, int rows = 1000);

}  // namespace demo
