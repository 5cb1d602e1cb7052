// The driver's steps on lists, grids and form controls: rows swiped and selected, grid items, check
// boxes and switches.
#include "platform/testing/Driver.h"

#include <algorithm>

#include "platform/testing/DriverInternal.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/CollectionView.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TableView.h"

namespace testing {

using driver_internal::describe;
using driver_internal::quoted;

namespace {

// The result comes in by value, so the target, point and hit view that earlier steps filled in
// survive; only the verdict and its reason are overwritten.
TapResult refusal(TapResult r, const std::string& why) {
  r.tapped = false;
  r.failure = TapFailure::refused;
  r.reason = why;
  return r;
}

// Starts above the cell and climbs, so the nearest enclosing table wins. Null when the cell sits
// in no table, which the callers check for.
std::shared_ptr<ui::TableView> tableOf(const ui::View& cell) {
  for (auto v = cell.superview(); v; v = v->superview())
    if (auto table = std::dynamic_pointer_cast<ui::TableView>(v)) return table;
  return nullptr;
}

}  // namespace

// Turns a match on some text into the row, item or other holder around it: each candidate is tried
// in order, climbing from the view itself and stopping short of the window. A label inside a cell
// thus yields the cell, and a candidate with no such holder above it gives way to the next.
template <class T>
std::shared_ptr<T> Driver::holderOf(const std::string& wanted) const {
  for (auto& view : candidates(wanted)) {
    for (auto v = view; v && !v->isWindow(); v = v->superview())
      if (auto holder = std::dynamic_pointer_cast<T>(v)) return holder;
  }
  return nullptr;
}

// The try... methods only return their reason; their public counterparts pass the result through
// here, so a failed step is reported once, under the name the caller used.
TapResult Driver::recorded(const char* what, TapResult result) {
  if (!result.tapped) DriverFailure() << what << ": " << result.reason;
  return result;
}

// Success is judged by what the table shows after the swipe, not by the swipe having been sent.
TapResult Driver::trySwipeRow(const std::string& rowText) {
  auto cell = holderOf<ui::TableViewCell>(rowText);
  if (!cell) {
    TapResult r = notFound(rowText);
    r.reason = "no table row shows " + quoted(rowText) + ": " + r.reason;
    return r;
  }
  // Must come before the swipe: it tells whether the row can be reached and supplies the point
  // where the finger goes down.
  TapResult r = aim(cell, rowText);
  if (!r.tapped) {
    r.reason = "cannot swipe the row " + quoted(rowText) + ": " + r.reason;
    return r;
  }
  auto table = tableOf(*cell);
  // Far enough to count as a swipe, short enough to stay on the row.
  const double distance = std::max(ui::TableView::kSwipeDistance * 2, cell->bounds().width() / 3);
  // The finger travels left only, at the same height. A cell 600 wide gives a third of 200, used
  // unless twice the table's own swipe distance is more.
  r.hitView = ui::sendSwipe(std::static_pointer_cast<ui::View>(cell->window()), r.point,
                            r.point + ui::Point{-distance, 0});
  // Looked up after the swipe, as handling it may change the table. No table or no index path both
  // leave this empty, and the test below stops there before it touches the table. A confirmation
  // open on another row does not count.
  auto row = table ? table->indexPathForCell(cell.get()) : std::nullopt;
  if (!row || table->indexPathShowingDeleteConfirmation() != row) {
    return refusal(r, "the row " + quoted(rowText) +
                          " offers no delete button (not editable, not of the delete style, or its table is "
                          "editing)");
  }
  r.reason = "swiped the row " + quoted(rowText);
  return r;
}

TapResult Driver::swipeRow(const std::string& rowText) {
  return recorded("swipeRow", trySwipeRow(rowText));
}

// Both conditions on the table are checked before any touch is sent, so a refusal here leaves the
// screen as it was.
TapResult Driver::trySelectRowInEditing(const std::string& rowText) {
  auto cell = holderOf<ui::TableViewCell>(rowText);
  if (!cell) {
    TapResult r = notFound(rowText);
    r.reason = "no table row shows " + quoted(rowText) + ": " + r.reason;
    return r;
  }
  auto table = tableOf(*cell);
  TapResult r;
  r.target = cell;
  if (!table || !table->isEditing())
    return refusal(r, "the table of the row " + quoted(rowText) + " is not editing");
  // Either flag is enough: single and multiple selection while editing are separate settings.
  if (!table->allowsSelectionDuringEditing() && !table->allowsMultipleSelectionDuringEditing())
    return refusal(r, "the table of the row " + quoted(rowText) + " takes no selection while editing");
  return tapImpl(cell, rowText);
}

TapResult Driver::selectRowInEditing(const std::string& rowText) {
  return recorded("selectRowInEditing", trySelectRowInEditing(rowText));
}

// The text may belong to a view inside the item; the tap is aimed at the whole cell that holds it.
TapResult Driver::tryTapGridItem(const std::string& itemText) {
  auto cell = holderOf<ui::CollectionViewCell>(itemText);
  if (!cell) {
    TapResult r = notFound(itemText);
    r.reason = "no grid item shows " + quoted(itemText) + ": " + r.reason;
    return r;
  }
  return tapImpl(cell, itemText);
}

TapResult Driver::tapGridItem(const std::string& itemText) {
  return recorded("tapGridItem", tryTapGridItem(itemText));
}

// Asks for a state rather than a toggle, so calling it twice with the same value taps at most once
// when the first call succeeds.
TapResult Driver::trySetCheckBox(const std::string& title, bool checked) {
  auto box = findAs<ui::CheckBox>(title);
  if (!box) {
    TapResult r = notFound(title);
    r.reason = "no check box shows " + quoted(title) + ": " + r.reason;
    return r;
  }
  // A tap here would turn the box the wrong way, so none is sent and the step still counts as
  // done. The result carries no point or hit view.
  if (box->isChecked() == checked) {
    TapResult r;
    r.tapped = true;
    r.target = box;
    r.reason = "the check box " + quoted(title) + " is already " + (checked ? "checked" : "unchecked");
    return r;
  }
  TapResult r = tapImpl(box, title);
  // A tap can land and still change nothing, so the box is read again. A tap that failed keeps its
  // own reason.
  if (r.tapped && box->isChecked() != checked)
    return refusal(r, "the check box " + quoted(title) + " did not change");
  return r;
}

TapResult Driver::setCheckBox(const std::string& title, bool checked) {
  return recorded("setCheckBox", trySetCheckBox(title, checked));
}

// Success means that the tap was delivered; the switch's value is not compared before and after.
TapResult Driver::tryFlipSwitch(const std::string& wanted) {
  auto toggle = findAs<ui::Switch>(wanted);
  if (!toggle) {
    TapResult r = notFound(wanted);
    r.reason = "no switch shows " + quoted(wanted) + ": " + r.reason;
    return r;
  }
  TapResult r = aim(toggle, wanted);
  // A transparent button over a switch is how a screen decides for itself whether the switch flips.
  if (r.failure == TapFailure::covered && std::dynamic_pointer_cast<ui::Control>(r.hitView)) {
    // The tap goes to the window at the switch's own point, so whatever lies on top receives it,
    // and the covered verdict is replaced by success. A cover that is not a control falls through
    // to the failure below.
    r.hitView = ui::sendTap(std::static_pointer_cast<ui::View>(toggle->window()), r.point);
    r.tapped = true;
    r.failure = TapFailure::none;
    r.reason = "the tap on the switch " + quoted(wanted) + " went to " +
               (r.hitView ? describe(*r.hitView) : std::string("nothing")) + " laid over it";
    return r;
  }
  if (!r.tapped) {
    r.reason = "cannot flip " + quoted(wanted) + ": " + r.reason;
    return r;
  }
  return tapImpl(toggle, wanted);
}

TapResult Driver::flipSwitch(const std::string& wanted) {
  return recorded("flipSwitch", tryFlipSwitch(wanted));
}

}  // namespace testing
