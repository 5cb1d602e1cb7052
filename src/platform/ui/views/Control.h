#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

// Events a control sends to its targets; a mask of these bits.
namespace ControlEvents {
inline constexpr unsigned touchDown = 1 << 0;
inline constexpr unsigned touchDownRepeat = 1 << 1;
inline constexpr unsigned touchDragInside = 1 << 2;
inline constexpr unsigned touchDragOutside = 1 << 3;
inline constexpr unsigned touchDragEnter = 1 << 4;
inline constexpr unsigned touchDragExit = 1 << 5;
inline constexpr unsigned touchUpInside = 1 << 6;
inline constexpr unsigned touchUpOutside = 1 << 7;
inline constexpr unsigned touchCancel = 1 << 8;
inline constexpr unsigned valueChanged = 1 << 12;
inline constexpr unsigned editingDidBegin = 1 << 16;
inline constexpr unsigned editingChanged = 1 << 17;
inline constexpr unsigned editingDidEnd = 1 << 18;
inline constexpr unsigned editingDidEndOnExit = 1 << 19;
inline constexpr unsigned allTouchEvents = 0x00000FFF;
inline constexpr unsigned allEditingEvents = 0x000F0000;
inline constexpr unsigned allEvents = 0xFFFFFFFF;
}  // namespace ControlEvents

// A control's state; normal is 0, the others are bits that combine.
namespace ControlState {
inline constexpr unsigned normal = 0;
inline constexpr unsigned highlighted = 1 << 0;
inline constexpr unsigned disabled = 1 << 1;
inline constexpr unsigned selected = 1 << 2;
}  // namespace ControlState

enum class ContentHorizontalAlignment { center, left, right, fill };
enum class ContentVerticalAlignment { center, top, bottom, fill };

// A view that turns touches into events sent to target-actions. A disabled control takes no touch: hit
// testing passes it by.
class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  explicit Control(Rect frame = {});

  // An action without a target lives as long as the control; capture weak pointers in it.
  void addAction(Action action, unsigned events);
  // The action runs while `target` lives.
  void addTarget(std::weak_ptr<void> target, Action action, unsigned events);
  // `method` gets the sender as the control type it names (Button&, TextField&, ...).
  template <class T, class S>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(S&), unsigned events) {
    addTarget(
        std::weak_ptr<void>(target),
        [weak = std::weak_ptr<T>(target), method](Control& sender) {
          auto t = weak.lock();
          auto* s = dynamic_cast<S*>(&sender);
          if (t && s) ((*t).*method)(*s);
        },
        events);
  }
  template <class T>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), unsigned events) {
    addTarget(
        std::weak_ptr<void>(target),
        [weak = std::weak_ptr<T>(target), method](Control&) {
          if (auto t = weak.lock()) ((*t).*method)();
        },
        events);
  }
  // Removes the target's actions for these events; a null target removes every action for them.
  void removeTarget(const std::shared_ptr<void>& target, unsigned events);
  bool hasActionsForControlEvents(unsigned events) const;
  unsigned allControlEvents() const;
  // Runs, in the order added, every action registered for any of these events.
  void sendActionsForControlEvents(unsigned events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted);
  unsigned state() const;
  bool isTracking() const { return tracking_; }
  bool isTouchInside() const { return touchInside_; }

  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment a);
  ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(ContentVerticalAlignment a);

  std::shared_ptr<View> hitTestWithEvent(Point point, const Event* event) override;
  bool blocksAncestorTaps() const override { return true; }
  bool takesTouchesItself() const override { return true; }

  void touchesBeganWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesMovedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchSet& touches, const Event* event) override;

 protected:
  // A touch lifted inside the control (after touchUpInside was sent); switches and segments act here.
  virtual void touchUpInsideAt(Point point) { (void)point; }
  // Whether a touch at `point` (own coordinates) counts as inside; the platform allows a margin.
  bool isInsideForTracking(Point point) const;

 private:
  struct Target {
    bool hasTarget = false;
    std::weak_ptr<void> target;
    Action action;
    unsigned events = 0;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  bool touchInside_ = false;
  ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::center;
  ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::center;
};

}  // namespace ui
