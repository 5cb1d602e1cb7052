/*
 * Listens for the platform's keyboard notifications and moves the content in step with the
 * keyboard's own animation. Showing stores the keyboard's end frame and, if a field below the view
 * has focus, saves the current inset, then applies a computed inset and offset; hiding restores
 * the saved inset. In between, a new frame or content size recomputes the inset from the stored
 * keyboard frame. Registration needs a view already held by a shared pointer, so it happens in
 * awakeFromNib and not in the constructor.
 */
#include "core/widgets/MSKeyboardScrollView.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/value.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/Keyboard.h"

namespace {

// Expects four numbers in the order x, y, width, height; a list of another length gives the zero
// rect, the value keyboardWillHide also stores.
ui::Rect endFrameOf(const base::Notification& n) {
  const Json& f = base::listOf(base::objectOf(n.userInfo()), "UIKeyboardFrameEndUserInfoKey");
  if (f.size() != 4) return {};
  return ui::Rect(base::doubleValue(f[0]), base::doubleValue(f[1]), base::doubleValue(f[2]),
                  base::doubleValue(f[3]));
}

double durationOf(const base::Notification& n) {
  return base::doubleValue(base::objectOf(n.userInfo()), "UIKeyboardAnimationDurationUserInfoKey");
}

// The keyboard's curve as the view animation option bits (the curve sits at bit 16).
unsigned curveOptionsOf(const base::Notification& n) {
  int curve = base::intValue(base::objectOf(n.userInfo()), "UIKeyboardAnimationCurveUserInfoKey");
  // Values outside the four basic curves are clamped before the shift: 7 becomes 3, which gives 3
  // << 16 = 196608.
  return static_cast<unsigned>(std::clamp(curve, 0, 3)) << 16;
}

}  // namespace

std::shared_ptr<MSKeyboardScrollView> MSKeyboardScrollView::create(ui::Rect frame) {
  auto view = std::make_shared<MSKeyboardScrollView>(frame);
  view->awakeFromNib();
  return view;
}

MSKeyboardScrollView::MSKeyboardScrollView(ui::Rect frame) : ui::ScrollView(frame) {}

MSKeyboardScrollView::~MSKeyboardScrollView() {
  willShow_.remove();
  willHide_.remove();
}

void MSKeyboardScrollView::awakeFromNib() {
  // An active observer marks the set-up as done, so a second call neither registers again nor
  // clears the saved-inset mark.
  if (willShow_.isActive()) return;
  priorInsetSaved_ = false;
  if (contentSize() == ui::Size{}) setContentSize(bounds().size);
  auto& center = base::NotificationCenter::defaultCenter();
  // The handlers hold the view weakly, so being registered does not keep it alive.
  auto weak = std::weak_ptr<ui::View>(weak_from_this());
  willShow_ = center.observe("UIKeyboardWillShowNotification", [weak](const base::Notification& n) {
    if (auto self = std::dynamic_pointer_cast<MSKeyboardScrollView>(weak.lock())) self->keyboardWillShow(n);
  });
  willHide_ = center.observe("UIKeyboardWillHideNotification", [weak](const base::Notification& n) {
    if (auto self = std::dynamic_pointer_cast<MSKeyboardScrollView>(weak.lock())) self->keyboardWillHide(n);
  });
}

void MSKeyboardScrollView::applyContentSize() {
  const ui::Rect f = frame();
  // Calls the base setter directly, so the raised size never overwrites the remembered one. With
  // 300 asked for, a frame 500 high gives 500, and shrinking the frame to 200 later brings back
  // 300.
  ui::ScrollView::setContentSize(ui::Size{std::max(originalContentSize_.width, f.width()),
                                          std::max(originalContentSize_.height, f.height())});
}

void MSKeyboardScrollView::setContentSize(ui::Size size) {
  originalContentSize_ = size;
  applyContentSize();
  if (keyboardVisible_) setContentInset(contentInsetForKeyboard());
}

void MSKeyboardScrollView::setFrame(const ui::Rect& frame) {
  // The base must take the new frame first, because applyContentSize reads it back through
  // frame().
  ui::ScrollView::setFrame(frame);
  applyContentSize();
  if (keyboardVisible_) setContentInset(contentInsetForKeyboard());
}

void MSKeyboardScrollView::touchesEndedWithEvent(const ui::TouchSet& touches, const ui::Event* event) {
  auto protector = shared_from_this();
  if (auto responder = findFirstResponderBeneathView(*this)) responder->resignFirstResponder();
  ui::ScrollView::touchesEndedWithEvent(touches, event);
}

std::shared_ptr<ui::View> MSKeyboardScrollView::findFirstResponderBeneathView(const ui::View& view) {
  for (const auto& child : view.subviews()) {
    if (child->isFirstResponder()) return child;
    if (auto found = findFirstResponderBeneathView(*child)) return found;
  }
  return nullptr;
}

ui::Rect MSKeyboardScrollView::keyboardRect() const {
  ui::Rect rect = convertRectFromView(keyboardRect_, nullptr);
  if (rect.origin.y == 0) {
    // A frame that converts to the very top (none stored, or a view outside any window) is taken to
    // stand at the bottom of the screen.
    const double screenHeight = convertRectFromView(ui::Screen::main().bounds(), nullptr).height();
    rect = ui::Rect(0, screenHeight - rect.height(), rect.width(), rect.height());
  }
  return rect;
}

// The bottom works out as the view's bottom edge less the keyboard's top: with bounds ending at
// 600 and a keyboard 260 high from 400 to 660, it is 260 - (660 - 600) = 200. The other three
// sides keep their current values.
ui::EdgeInsets MSKeyboardScrollView::contentInsetForKeyboard() const {
  ui::EdgeInsets inset = contentInset();
  const ui::Rect keyboard = keyboardRect();
  const ui::Rect b = bounds();
  // What the keyboard covers of the visible area, from its bottom edge; a keyboard wholly below the
  // view covers nothing.
  inset.bottom = std::max(0.0, keyboard.height() - (keyboard.maxY() - b.maxY()));
  return inset;
}

double MSKeyboardScrollView::idealOffsetForViewWithSpace(const ui::View& view, double space) const {
  double top = view.convertRectToView(view.bounds(), this).origin.y;
  const double contentHeight = contentSize().height;
  double offset = 0;
  // Too little content below the view's top to fill the space: show the end of the content. With
  // content 1000, space 300 and top 750, the offset is 700.
  if (contentHeight - top < space) {
    offset = contentHeight - space;
  } else {
    const double height = view.bounds().height();
    // Centres a view that is shorter than the space: top 500, height 40 and space 300 give 500 -
    // 130 = 370. A taller view keeps its top at the edge.
    if (height < space) top -= std::floor((space - height) / 2);
    offset = top + space > contentHeight ? contentHeight - space : top;
  }
  return std::max(0.0, offset);
}

void MSKeyboardScrollView::adjustOffsetToIdealIfNeeded() {
  if (!keyboardVisible_) return;
  auto responder = findFirstResponderBeneathView(*this);
  if (!responder) return;
  const double space = bounds().height() - contentInset().top - contentInset().bottom;
  setContentOffsetAnimated(ui::Point{0, idealOffsetForViewWithSpace(*responder, space)}, true);
}

void MSKeyboardScrollView::keyboardWillShow(const base::Notification& notification) {
  // Stored before looking for a field, so later frame and content size changes can use it even
  // when this call returns early.
  keyboardRect_ = endFrameOf(notification);
  keyboardVisible_ = true;
  auto responder = findFirstResponderBeneathView(*this);
  if (!responder) return;
  // A further show notification before the keyboard hides must not save again, or the keyboard's
  // own inset would be taken for the prior one.
  if (!priorInsetSaved_) {
    priorInset_ = contentInset();
    priorInsetSaved_ = true;
  }
  auto protector = shared_from_this();
  // The block captures locals by reference, so it has to run before animate returns.
  ui::View::animate(durationOf(notification), 0, curveOptionsOf(notification), [&] {
    setContentInset(contentInsetForKeyboard());
    // The height left above the keyboard; both values are in this view's coordinates, so the
    // scroll position cancels out.
    const double space = keyboardRect().origin.y - bounds().origin.y;
    setContentOffsetAnimated(ui::Point{contentOffset().x, idealOffsetForViewWithSpace(*responder, space)},
                             true);
  });
}

void MSKeyboardScrollView::keyboardWillHide(const base::Notification& notification) {
  keyboardRect_ = ui::Rect();
  // Cleared before the inset is restored, so setFrame and setContentSize stop putting the
  // keyboard's inset back.
  keyboardVisible_ = false;
  auto protector = shared_from_this();
  ui::View::animate(durationOf(notification), 0, curveOptionsOf(notification), [&] {
    // Zero insets when none was ever saved. The saved inset stays stored; only the mark goes, so the
    // next appearance saves afresh.
    setContentInset(priorInset_);
    priorInsetSaved_ = false;
  });
}
