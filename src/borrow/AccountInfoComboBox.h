#pragma once

#include <memory>
#include <string>
#include <vector>

#include "borrow/AccountInfo.h"
#include "platform/ui/controllers/FullWindowLayer.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/View.h"

class AccountInfoComboBox;

class AccountInfoComboBoxDelegate {
 public:
  virtual ~AccountInfoComboBoxDelegate() = default;
  // The button was tapped, whether or not the list opens.
  virtual void didClickComboBox(AccountInfoComboBox& comboBox) = 0;
  virtual void didChangeComboBoxValueSelectedIndex(AccountInfoComboBox& comboBox, long selectedIndex) = 0;
};

// A drop-down pick: a button showing the current choice that opens its list on a transparent layer over
// the whole window; a row closes the layer and tells the owner, a tap beside the list only closes it.
// The owner places the list (`table()`) in window coordinates before it opens.
class AccountInfoComboBox : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 30;
  static constexpr const char* kCellIdentifier = "Cell";

  static std::shared_ptr<AccountInfoComboBox> initWithFrame(const ui::Rect& frame);
  explicit AccountInfoComboBox(const ui::Rect& frame);

  void setLabelText(const std::string& text);
  // What the list chooses ("户口所在地 省份"), for a screen reader: its choice is then read as its value.
  void setAccessibilityName(const std::string& name);
  const std::string& labelText() const { return labelText_; }
  void setArrayData(std::vector<AccountItem> items);
  const std::vector<AccountItem>& arrayData() const { return arrayData_; }
  // Opens the list on taps or not, and turns the button itself on or off.
  void setEnable(bool enabled);
  // Opens the list on taps or not; the button keeps its state.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }
  void setDelegate(std::weak_ptr<AccountInfoComboBoxDelegate> delegate) { delegate_ = std::move(delegate); }
  long selectedIndex() const { return selectedIndex_; }
  double dropDownHeight() const { return dropDownHeight_; }
  void setDropDownHeight(double height) { dropDownHeight_ = height; }

  const std::shared_ptr<ui::Button>& button() const { return button_; }
  const std::shared_ptr<ui::TableView>& table() const { return table_; }
  const std::shared_ptr<ui::FullWindowLayer>& viewControl() const { return viewControl_; }
  bool isOpen() const { return viewControl_->isShown(); }

  void buttonPressed();
  void controlPressed();

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  double tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  void setUp();
  void show();
  void hide();

  void showChoice(const std::string& text);
  std::shared_ptr<ui::Button> button_;
  std::shared_ptr<ui::FullWindowLayer> viewControl_;
  std::shared_ptr<ui::TableView> table_;
  std::vector<AccountItem> arrayData_;
  std::string labelText_;
  bool enabled_ = false;
  std::weak_ptr<AccountInfoComboBoxDelegate> delegate_;
  long selectedIndex_ = 0;
  bool chosen_ = false;  // an option of these options was chosen
  double dropDownHeight_ = 0;
};
