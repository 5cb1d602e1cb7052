#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

namespace ui {

class TableView;

enum class TableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class TableViewCellAccessoryType {
  none,
  disclosureIndicator,
  detailDisclosureButton,
  checkmark,
  detailButton
};
enum class TableViewCellSelectionStyle { none, blue, gray, defaultStyle };
enum class TableViewCellEditingStyle { none, deleteStyle, insert };
// What a row shows left of its content while its table is editing: nothing, the round delete control,
// or the selection circle of multiple selection.
enum class TableViewCellEditingControl { none, deleteControl, selectionCircle };

// A row of a table. Screens put their views into the content view; the standard styles lay out a text
// label, a detail label (subtitle and value styles) and an image view. The accessory sits at the right
// edge and narrows the content view.
class TableViewCell : public View {
 public:
  static std::shared_ptr<TableViewCell> create(TableViewCellStyle style = TableViewCellStyle::defaultStyle,
                                               const std::string& reuseIdentifier = {});
  TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier);
  ~TableViewCell() override;

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle cellStyle() const { return style_; }
  const std::shared_ptr<View>& contentView() const { return contentView_; }
  // Made on first use, inside the content view.
  std::shared_ptr<Label> textLabel();
  // Null in the default style, which has no detail.
  std::shared_ptr<Label> detailTextLabel();
  std::shared_ptr<ImageView> imageView();

  TableViewCellAccessoryType accessoryType() const { return accessoryType_; }
  void setAccessoryType(TableViewCellAccessoryType t);
  // A custom accessory replaces the accessory type's.
  const std::shared_ptr<View>& accessoryView() const { return accessoryView_; }
  void setAccessoryView(std::shared_ptr<View> view);
  TableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(TableViewCellSelectionStyle s) { selectionStyle_ = s; }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected) { setSelectedAnimated(selected, false); }
  virtual void setSelectedAnimated(bool selected, bool animated);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { setHighlightedAnimated(highlighted, false); }
  virtual void setHighlightedAnimated(bool highlighted, bool animated);
  // Before a reused cell is handed out again.
  virtual void prepareForReuse();

  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  // Shown behind the content while selected or highlighted; a grey view unless set.
  std::shared_ptr<View> selectedBackgroundView();
  void setSelectedBackgroundView(std::shared_ptr<View> view);
  // Null: the table's separator inset.
  std::optional<EdgeInsets> separatorInset() const { return separatorInset_; }
  void setSeparatorInset(std::optional<EdgeInsets> inset) { separatorInset_ = inset; }
  // The hairline under the row, placed by the table.
  const std::shared_ptr<View>& separatorView() const { return separatorView_; }

  // Editing, as the table sets it: the control left of the content, which the content moves aside for.
  bool isEditing() const { return editingControl_ != TableViewCellEditingControl::none; }
  TableViewCellEditingControl editingControl() const { return editingControl_; }
  // Null while the row shows no editing control.
  const std::shared_ptr<ImageView>& editingControlView() const { return editingControlView_; }
  // The button at the right edge that confirms a delete (after a swipe or a tap on the delete control);
  // null while it is not shown.
  const std::shared_ptr<Button>& deleteConfirmationButton() const { return deleteButton_; }
  bool showingDeleteConfirmation() const { return deleteButton_ != nullptr; }

  void layoutSubviews() override;

  // Accessibility: what a reader says of it.
  // A row that holds no control of its own is one element that says all it shows; a row with
  // controls leaves them to be read one by one.
  bool isAccessibilityElementByDefault() const override;
  std::string defaultAccessibilityLabel() const override;
  unsigned defaultAccessibilityTraits() const override;

  // Points the content moves right while an editing control shows.
  static constexpr double kEditingIndent = 38;

 private:
  friend class TableView;
  double accessoryWidth() const;
  void updateSelectionBackground();
  void placeSeparator(bool shown, const EdgeInsets& tableInset, const Color& color);
  void setEditingControl(TableViewCellEditingControl control);
  void updateEditingControlImage();
  void showDeleteConfirmation(const std::string& title, std::function<void()> onTap);
  void hideDeleteConfirmation();

  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> contentView_;
  std::shared_ptr<Label> textLabel_;
  std::shared_ptr<Label> detailTextLabel_;
  std::shared_ptr<ImageView> imageView_;
  TableViewCellAccessoryType accessoryType_ = TableViewCellAccessoryType::none;
  std::shared_ptr<View> accessoryView_;
  std::shared_ptr<View> accessoryTypeView_;
  TableViewCellSelectionStyle selectionStyle_ = TableViewCellSelectionStyle::blue;
  bool selected_ = false;
  bool highlighted_ = false;
  std::shared_ptr<View> backgroundView_;
  std::shared_ptr<View> selectedBackgroundView_;
  std::optional<EdgeInsets> separatorInset_;
  std::shared_ptr<View> separatorView_;
  TableViewCellEditingControl editingControl_ = TableViewCellEditingControl::none;
  std::shared_ptr<ImageView> editingControlView_;
  std::shared_ptr<Button> deleteButton_;
};

}  // namespace ui
