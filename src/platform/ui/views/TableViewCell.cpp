/*
 * Builds and lays out one table row: a content view with labels and image made on demand, plus
 * accessory, separator, backgrounds, editing control and delete button around it. Setters store
 * state, swap subviews and in most cases call setNeedsLayout; layoutSubviews then works out the
 * frames from that state, outer views first and labels last. Selection and highlight share one
 * background view, updated at once without waiting for layout. The table drives the private
 * editing, separator and delete-confirmation methods as a friend. The last part derives
 * accessibility defaults from the view tree.
 */
#include "platform/ui/views/TableViewCell.h"

#include <cmath>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/TableView.h"

namespace ui {

namespace {

// Used on both sides of the text, between image and text, and right of the accessory, so changing
// it moves all of them together.
constexpr double kMargin = 15;
// The delete confirmation is at least this wide, as on the phone.
constexpr double kMinimumDeleteWidth = 74;

// The standard accessories are images of our own resources.
std::shared_ptr<View> accessoryFor(TableViewCellAccessoryType type) {
  // A type without an image gives null, which callers take as no accessory. Both detail types
  // share one picture.
  const char* name = nullptr;
  switch (type) {
    case TableViewCellAccessoryType::disclosureIndicator:
      name = "ui_disclosure_indicator";
      break;
    case TableViewCellAccessoryType::checkmark:
      name = "ui_checkmark";
      break;
    case TableViewCellAccessoryType::detailButton:
    case TableViewCellAccessoryType::detailDisclosureButton:
      name = "ui_detail_button";
      break;
    default:
      return nullptr;
  }
  auto view = ImageView::create(Image::named(name));
  // The size set here matters later: accessoryWidth and layoutSubviews read it back from the
  // frame, while the origin is replaced at layout. A placeholder's own size is ignored in favour
  // of 8 by 13.
  Size s = view->image()->isPlaceholder() ? Size{8, 13} : view->image()->size();
  view->setFrame(Rect(0, 0, s.width, s.height));
  return view;
}

}  // namespace

std::shared_ptr<TableViewCell> TableViewCell::create(TableViewCellStyle style,
                                                     const std::string& reuseIdentifier) {
  return std::make_shared<TableViewCell>(style, reuseIdentifier);
}

TableViewCell::TableViewCell(TableViewCellStyle style, const std::string& reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), style_(style), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(Color::whiteColor());
  contentView_ = View::create(bounds());
  addSubview(contentView_);
  // Stays hidden until placeSeparator shows it, and takes no touches, so it can lie over the row's
  // content.
  separatorView_ = View::create();
  separatorView_->setUserInteractionEnabled(false);
  separatorView_->setHidden(true);
  addSubview(separatorView_);
}

TableViewCell::~TableViewCell() {
  // The labels are shared and may outlive the cell, so their pointer back to it must be cleared
  // here or it would dangle.
  if (textLabel_) textLabel_->sizeDependent_ = nullptr;
  if (detailTextLabel_) detailTextLabel_->sizeDependent_ = nullptr;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = Label::create();
    textLabel_->setFont(Font::systemFontOfSize(style_ == TableViewCellStyle::value2 ? 12 : 17));
    textLabel_->sizeDependent_ = this;
    contentView_->addSubview(textLabel_);
    setNeedsLayout();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  // Callers must be ready for null here, unlike with textLabel, which makes its label in every
  // style.
  if (style_ == TableViewCellStyle::defaultStyle) return nullptr;
  if (!detailTextLabel_) {
    detailTextLabel_ = Label::create();
    switch (style_) {
      case TableViewCellStyle::subtitle:
        detailTextLabel_->setFont(Font::systemFontOfSize(12));
        break;
      case TableViewCellStyle::value1:
        detailTextLabel_->setFont(Font::systemFontOfSize(17));
        detailTextLabel_->setTextColor(Color::colorWithWhiteAlpha(0.56, 1));
        detailTextLabel_->setTextAlignment(TextAlignment::right);
        break;
      default:
        detailTextLabel_->setFont(Font::systemFontOfSize(15));
    }
    detailTextLabel_->sizeDependent_ = this;
    contentView_->addSubview(detailTextLabel_);
    setNeedsLayout();
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = ImageView::create();
    // Index 0 puts the image behind the labels, whichever was asked for first.
    contentView_->insertSubviewAtIndex(imageView_, 0);
    setNeedsLayout();
  }
  return imageView_;
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType t) {
  // The type is kept even while a custom accessory hides it, so that setAccessoryView(nullptr) can
  // bring its image back.
  accessoryType_ = t;
  if (accessoryTypeView_) accessoryTypeView_->removeFromSuperview();
  accessoryTypeView_ = accessoryView_ ? nullptr : accessoryFor(t);
  if (accessoryTypeView_) addSubview(accessoryTypeView_);
  setNeedsLayout();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  if (accessoryView_) {
    if (accessoryTypeView_) accessoryTypeView_->removeFromSuperview();
    accessoryTypeView_ = nullptr;
    addSubview(accessoryView_);
  } else {
    // accessoryView_ is already null at this point, which setAccessoryType needs: with a custom
    // view still set it would make no image.
    setAccessoryType(accessoryType_);
  }
  setNeedsLayout();
}

double TableViewCell::accessoryWidth() const {
  const auto& a = accessoryView_ ? accessoryView_ : accessoryTypeView_;
  // A custom view gets no extra gap: one 50 wide takes 50 + 15 = 65, while a standard image 8 wide
  // takes 8 + 15 + 10 = 33.
  if (!a) return 0;
  // The platform keeps a margin right of the accessory and a gap left of it.
  return a->frame().size.width + kMargin + (accessoryView_ ? 0 : 10);
}

void TableViewCell::setSelectedAnimated(bool selected, bool) {
  selected_ = selected;
  updateSelectionBackground();
  // The selection circle shows a different image when selected, so it has to follow the flag too.
  updateEditingControlImage();
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool) {
  highlighted_ = highlighted;
  updateSelectionBackground();
}

// Resets selection, highlight and the delete button. Texts, image, accessory and separator inset
// stay as the last row left them, so whoever fills the cell again must set them.
void TableViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
  hideDeleteConfirmation();
}

void TableViewCell::setEditingControl(TableViewCellEditingControl control) {
  // Setting the same control again costs nothing, so the table can configure a visible cell
  // repeatedly. Switching between delete control and circle reuses the view and changes just its
  // image.
  if (control == editingControl_) return;
  editingControl_ = control;
  if (control == TableViewCellEditingControl::none) {
    if (editingControlView_) editingControlView_->removeFromSuperview();
    editingControlView_.reset();
  } else {
    if (!editingControlView_) {
      editingControlView_ = ImageView::create();
      addSubview(editingControlView_);
    }
    updateEditingControlImage();
  }
  setNeedsLayout();
}

void TableViewCell::updateEditingControlImage() {
  if (!editingControlView_) return;
  const char* name = editingControl_ == TableViewCellEditingControl::deleteControl ? "ui_edit_delete"
                     : selected_                                                   ? "ui_edit_selected"
                                                                                   : "ui_edit_unselected";
  editingControlView_->setImage(Image::named(name));
}

void TableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> onTap) {
  // Removes an earlier button first; otherwise replacing the pointer would leave the old one among
  // the subviews.
  hideDeleteConfirmation();
  deleteButton_ = Button::create();
  deleteButton_->setTitleForState(title, ControlState::normal);
  deleteButton_->setTitleColorForState(Color::whiteColor(), ControlState::normal);
  deleteButton_->titleLabel()->setFont(Font::systemFontOfSize(17));
  deleteButton_->setBackgroundColor(Color::rgb255(255, 59, 48));
  deleteButton_->addAction([onTap = std::move(onTap)](Control&) { onTap(); }, ControlEvents::touchUpInside);
  addSubview(deleteButton_);
  setNeedsLayout();
  // Lays out at once, so the button has its frame and the content has moved aside when this
  // returns.
  layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  // Goes to the very back, which pushes an existing selected background to index 1. The order from
  // the back is background, selected background, then content.
  if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
  setNeedsLayout();
}

std::shared_ptr<View> TableViewCell::selectedBackgroundView() {
  if (!selectedBackgroundView_) {
    selectedBackgroundView_ = View::create();
    selectedBackgroundView_->setBackgroundColor(Color::colorWithWhiteAlpha(0.85, 1));
    selectedBackgroundView_->setHidden(true);
    insertSubviewAtIndex(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    setNeedsLayout();
  }
  return selectedBackgroundView_;
}

void TableViewCell::setSelectedBackgroundView(std::shared_ptr<View> view) {
  // Passing null returns to the default grey view, which selectedBackgroundView makes again when
  // the row next needs it.
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = std::move(view);
  if (selectedBackgroundView_) insertSubviewAtIndex(selectedBackgroundView_, backgroundView_ ? 1 : 0);
  updateSelectionBackground();
  setNeedsLayout();
}

void TableViewCell::updateSelectionBackground() {
  bool show = (selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::none;
  // Leaves early so that a row that was never selected or highlighted doesn't create the view,
  // since the getter below makes it on first use.
  if (!show && !selectedBackgroundView_) return;
  auto view = selectedBackgroundView();
  // Either flag keeps it visible: ending a highlight on a selected row changes nothing. Every
  // selection style but none shows the same view.
  view->setHidden(!show);
  view->setFrame(bounds());
}

void TableViewCell::placeSeparator(bool shown, const EdgeInsets& tableInset, const Color& color) {
  // The row's own inset wins over the table's as a whole; the two are not mixed side by side.
  EdgeInsets inset = separatorInset_.value_or(tableInset);
  // One device pixel in points: at scale 2 it is 0.5, so in a row 44 high the line starts at 43.5.
  double hairline = 1.0 / Screen::main().scale();
  Rect b = bounds();
  separatorView_->setHidden(!shown);
  separatorView_->setBackgroundColor(color);
  separatorView_->setFrame(Rect(inset.left, b.size.height - hairline,
                                std::max(0.0, b.size.width - inset.left - inset.right), hairline));
  bringSubviewToFront(separatorView_);
}

void TableViewCell::layoutSubviews() {
  Rect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
  double accessory = accessoryWidth();
  if (const auto& a = accessoryView_ ? accessoryView_ : accessoryTypeView_) {
    Size s = a->frame().size;
    a->setFrame(Rect(b.size.width - kMargin - s.width, (b.size.height - s.height) / 2, s.width, s.height));
  }
  // The editing control pushes the content right; the delete confirmation slides it left.
  const double indent = isEditing() ? kEditingIndent : 0;
  double shift = 0;
  if (deleteButton_) {
    // The title gets 30 points of padding in total: one 34 wide gives 64 and is raised to 74, one
    // 60 wide gives 90.
    const double width = std::max(kMinimumDeleteWidth, deleteButton_->sizeThatFits(b.size).width + 30);
    deleteButton_->setFrame(Rect(b.size.width - width, 0, width, b.size.height));
    // In front, since it covers the accessory, which keeps its place at the right edge.
    bringSubviewToFront(deleteButton_);
    shift = width;
  }
  if (editingControlView_) {
    Size s = editingControlView_->image() ? editingControlView_->image()->size() : Size{22, 22};
    // Centred in the indent strip: an image 22 wide sits at x = 8. With a delete button 74 wide it
    // slides to -66, out of the row.
    editingControlView_->setFrame(
        Rect((kEditingIndent - s.width) / 2 - shift, (b.size.height - s.height) / 2, s.width, s.height));
  }
  // The shift moves the content without narrowing it, so the labels don't reflow when the button
  // appears. In a row 320 wide with 33 for the accessory and an indent of 38, the width is 249; x
  // is 38, or -36 with a button 74 wide.
  contentView_->setFrame(
      Rect(indent - shift, 0, std::max(0.0, b.size.width - accessory - indent), b.size.height));
  Rect c = contentView_->bounds();

  double x = kMargin;
  // An image view without an image takes no room. A tall image has its frame height cut to the
  // row, but its width stays: one 40 wide puts the text at 15 + 40 + 15 = 70.
  if (imageView_ && imageView_->image()) {
    Size s = imageView_->image()->size();
    s.height = std::min(s.height, c.size.height);
    imageView_->setFrame(Rect(kMargin, (c.size.height - s.height) / 2, s.width, s.height));
    x = imageView_->frame().maxX() + kMargin;
  }
  double width = std::max(0.0, c.size.width - x - kMargin);
  bool hasDetail = detailTextLabel_ && !detailTextLabel_->text().empty();
  switch (style_) {
    case TableViewCellStyle::subtitle:
      if (textLabel_ || detailTextLabel_) {
        double th = textLabel_ ? textLabel_->sizeThatFits({width, INFINITY}).height : 0;
        double dh = hasDetail ? detailTextLabel_->sizeThatFits({width, INFINITY}).height : 0;
        // Centres the two labels as one block: heights 21 and 15 in a row of 44 leave 8, so the
        // text starts at 4. An empty detail counts as 0, which centres the text alone.
        double top = (c.size.height - th - dh) / 2;
        if (textLabel_) textLabel_->setFrame(Rect(x, top, width, th));
        if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x, top + th, width, dh));
      }
      break;
    case TableViewCellStyle::value1:
    case TableViewCellStyle::value2: {
      // The detail is served first, up to the full width, and the text gets the rest: of 290
      // points, a detail 80 wide leaves 210 for the text.
      double dw = hasDetail ? std::min(width, detailTextLabel_->sizeThatFits({INFINITY, INFINITY}).width) : 0;
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, std::max(0.0, width - dw), c.size.height));
      if (detailTextLabel_) detailTextLabel_->setFrame(Rect(x + width - dw, 0, dw, c.size.height));
      break;
    }
    default:
      if (textLabel_) textLabel_->setFrame(Rect(x, 0, width, c.size.height));
  }
  // Only the vertical position is renewed, so the line stays at the bottom when the row's height
  // changes; inset, width and thickness remain as placeSeparator set them.
  separatorView_->setFrame(Rect(separatorView_->frame().origin.x,
                                b.size.height - separatorView_->frame().size.height,
                                separatorView_->frame().size.width, separatorView_->frame().size.height));
}

namespace {

// Whether something inside takes a person's touch apart from the row itself: a control or a text input.
bool holdsControls(const View& view) {
  for (auto& sub : view.subviews()) {
    // Skipping a view skips all it holds, so a control inside a hidden or disabled container
    // doesn't count.
    if (sub->isHidden() || sub->alpha() < 0.01 || sub->accessibilityElementsHidden()) continue;
    if (!sub->isUserInteractionEnabled()) continue;
    if (dynamic_cast<const Control*>(sub.get()) || sub->isTextInput() || holdsControls(*sub)) return true;
  }
  return false;
}

}  // namespace

bool TableViewCell::isAccessibilityElementByDefault() const {
  return !holdsControls(*this);
}

std::string TableViewCell::defaultAccessibilityLabel() const {
  return combinedAccessibilityLabel(*this);
}

unsigned TableViewCell::defaultAccessibilityTraits() const {
  unsigned traits = selected_ ? AccessibilityTrait::selected : 0u;
  for (auto up = superview(); up; up = up->superview()) {
    if (auto* table = dynamic_cast<const TableView*>(up.get())) {
      // Whether the row reads as a button depends on the table's current mode, as selection while
      // editing has its own setting. The walk stops at the nearest table; outside any table just
      // the selected trait can be set.
      const bool selects =
          table->isEditing() ? table->allowsSelectionDuringEditing() : table->allowsSelection();
      if (selects) traits |= AccessibilityTrait::button;
      break;
    }
  }
  return traits;
}

}  // namespace ui
