/*
 * Implements a drop-down pick whose button opens a table on a layer over the whole window.
 * initWithFrame builds the object and then its views; a tap on the button tells the delegate and
 * opens the layer if enabled. Picking a row records the choice, closes the layer, updates the
 * button and tells the delegate last. The table reads its rows from arrayData_, so a change to
 * that list has to be followed by a reload.
 */
#include "borrow/AccountInfoComboBox.h"

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

std::shared_ptr<AccountInfoComboBox> AccountInfoComboBox::initWithFrame(const ui::Rect& frame) {
  auto combo = std::make_shared<AccountInfoComboBox>(frame);
  // setUp needs a shared pointer to this object for its targets and delegates, and none exists
  // while the constructor runs. An object made by the constructor alone has no button, layer or
  // table.
  combo->setUp();
  return combo;
}

AccountInfoComboBox::AccountInfoComboBox(const ui::Rect& frame) : ui::View(frame) {}

void AccountInfoComboBox::setUp() {
  auto self = sharedFromThisAs<AccountInfoComboBox>();
  const ui::Rect bounds = this->bounds();

  button_ = ui::Button::create(bounds);
  // Needs button_, so it comes after its creation.
  showChoice("--Select--");
  if (auto background = ui::Image::named("combo_bg")) {
    button_->setBackgroundImageForState(background->resizableImageWithCapInsets(ui::EdgeInsets{4, 10, 4, 1}),
                                        ui::ControlState::normal);
  }
  button_->setTitleColorForState(ui::Color::blackColor(), ui::ControlState::normal);
  button_->titleLabel()->setFont(ui::Font::fontWithNameSize("Helvetica", 13));
  button_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
  button_->setContentEdgeInsets(ui::EdgeInsets{0, 10, 0, 0});
  button_->addTarget(self, &AccountInfoComboBox::buttonPressed, ui::ControlEvents::touchUpInside);
  addSubview(button_);

  viewControl_ = ui::FullWindowLayer::create();
  viewControl_->setFrame(ui::Screen::main().bounds());
  viewControl_->setBackgroundColor(ui::Color::clearColor());
  viewControl_->addTarget(self, &AccountInfoComboBox::controlPressed, ui::ControlEvents::touchUpInside);

  // arrayData_ is still empty at this point, so the height starts at 0; four entries would need 4
  // * 30 = 120. setArrayData does not resize the table, and setDropDownHeight only stores a
  // number, so the owner sets the table's frame itself.
  dropDownHeight_ = kRowHeight * static_cast<double>(arrayData_.size());
  const ui::Rect frame = this->frame();
  table_ = ui::TableView::create(ui::Rect(frame.x(), frame.y() + 84, frame.width(), dropDownHeight_));
  table_->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
  table_->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
  table_->setClipsToBounds(true);
  table_->layer().setCornerRadius(3);
  table_->layer().setBorderWidth(0.5);
  table_->layer().setBorderColor(ui::Color::lightGrayColor());
  viewControl_->addSubview(table_);
}

void AccountInfoComboBox::showChoice(const std::string& text) {
  button_->setTitleForState(text, ui::ControlState::normal);
  // Named by what it chooses (setAccessibilityName), the list says its choice as its value.
  button_->setAccessibilityValue(text);
}

void AccountInfoComboBox::setAccessibilityName(const std::string& name) {
  button_->setAccessibilityLabel(name);
}

// Changes the text only: the chosen row stays as it was. In turn, picking a row changes the
// button's text but not labelText_.
void AccountInfoComboBox::setLabelText(const std::string& text) {
  labelText_ = text;
  showChoice(text);
}

void AccountInfoComboBox::setArrayData(std::vector<AccountItem> items) {
  arrayData_ = std::move(items);
  // The old choice belonged to the old entries, so no new row is marked as selected.
  // selectedIndex_ and the button's text keep their earlier values until the next pick or
  // setLabelText.
  chosen_ = false;
  table_->reloadData();
}

void AccountInfoComboBox::setEnable(bool enabled) {
  enabled_ = enabled;
  button_->setEnabled(enabled);
}

void AccountInfoComboBox::buttonPressed() {
  // Keeps this object alive if the delegate drops its last owner during the call.
  auto protector = shared_from_this();
  // The delegate is called before enabled_ is tested, so it can still fill the list, or allow or
  // prevent its opening, for this same tap.
  if (auto delegate = delegate_.lock()) delegate->didClickComboBox(*this);
  if (enabled_) show();
}

void AccountInfoComboBox::controlPressed() {
  if (enabled_) hide();
}

void AccountInfoComboBox::show() {
  viewControl_->showInKeyWindow(ui::FullWindowLayer::kShowDuration);
}

void AccountInfoComboBox::hide() {
  viewControl_->hide(ui::FullWindowLayer::kHideDuration);
}

int AccountInfoComboBox::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  return static_cast<int>(arrayData_.size());
}

std::shared_ptr<ui::TableViewCell> AccountInfoComboBox::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  // Font and selection style are the same for every row, so they are set once, when the cell is
  // made. Text and traits differ by row and are set on each call, because a reused cell still
  // carries those of its former row.
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier);
    cell->textLabel()->setFont(ui::Font::fontWithNameSize("Arial", 14));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::gray);
  }
  const auto row = static_cast<std::size_t>(indexPath.row);
  cell->textLabel()->setText(row < arrayData_.size() ? arrayData_[row].name : std::string());
  // The option chosen last is the list's current one, as a reader reads a pick list's.
  const bool current = chosen_ && indexPath.row == selectedIndex_;
  cell->setAccessibilityTraits(ui::AccessibilityTrait::button |
                               (current ? ui::AccessibilityTrait::selected : 0));
  return cell;
}

double AccountInfoComboBox::tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                             const ui::IndexPath&) {
  return kRowHeight;
}

double AccountInfoComboBox::tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 0;
}

double AccountInfoComboBox::tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>&, int) {
  return 0;
}

void AccountInfoComboBox::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                           const ui::IndexPath& indexPath) {
  // A negative row becomes a very large number in the cast, so the one comparison below rejects
  // both ends of the range.
  const auto row = static_cast<std::size_t>(indexPath.row);
  if (row >= arrayData_.size()) return;
  auto protector = shared_from_this();
  selectedIndex_ = indexPath.row;
  chosen_ = true;
  // Comes after both fields are set, so that the cells are built again with the selected trait on
  // the new row and off the old one.
  table_->reloadData();
  hide();
  showChoice(arrayData_[row].name);
  // Comes last, so the delegate finds the new index and button text in place. It may replace the
  // entries through setArrayData, after which arrayData_[row] could name another entry or none.
  if (auto delegate = delegate_.lock()) delegate->didChangeComboBoxValueSelectedIndex(*this, indexPath.row);
}
