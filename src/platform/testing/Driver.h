#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/View.h"

namespace ui {
class ScrollView;
class TextField;
class ViewController;
class Window;
}  // namespace ui

namespace testing {

// Defined by the tests' framework; the conversion below is defined with the tests' adapter.
class AssertionResult;

// Why a tap did not reach its view.
enum class TapFailure {
  none,
  notFound,           // no visible view shows that text or identifier
  notInWindow,        // the view is not in a visible window
  hidden,             // the view or one of its superviews is hidden
  transparent,        // the view or one of its superviews has alpha 0
  offScreen,          // nothing of it lies inside the window and its clipping superviews
  disabled,           // a control that is not enabled
  noInteraction,      // the view or one of its superviews takes no touches
  ignoringTouches,    // the application ignores interaction events
  coveredByKeyboard,  // the keyboard lies over its centre
  covered,            // another view takes the touch at its centre
  refused,            // the view took the touch but did not do what was asked (a row that cannot be deleted)
};

std::ostream& operator<<(std::ostream& os, TapFailure failure);

// The answer of a tap, and of typing and swiping, which begin with a touch of the view.
struct TapResult {
  bool tapped = false;
  TapFailure failure = TapFailure::none;
  // A sentence for the test log: what was tapped, or why not.
  std::string reason;
  // The view the tap was aimed at (null when none was found) and the view the touch went to.
  std::shared_ptr<ui::View> target;
  std::shared_ptr<ui::View> hitView;
  // Where the finger went down, in the window's coordinates.
  ui::Point point;

  explicit operator bool() const { return tapped; }
  // EXPECT_TRUE(driver.tryTap("提交")) prints the reason when it fails.
  operator ::testing::AssertionResult() const;
};

// What an alert on screen shows.
struct AlertInfo {
  std::string title;
  std::string message;
  // By index, as the delegate numbers them.
  std::vector<std::string> buttons;
  // Alerts queue: only the first shown is on screen until it is dismissed.
  bool onScreen = false;
  bool isActionSheet = false;
};

// What a double tap did: the first tap, and where the second touch went (null when it went nowhere, as
// while a screen change started by the first one is in flight).
struct DoubleTapResult {
  TapResult first;
  std::shared_ptr<ui::View> secondHitView;

  explicit operator bool() const { return first.tapped; }
};

// Drives the application as a person at the screen would: finds what is visible, taps through hit
// testing, types through the keyboard's path, swipes, and moves the manual clock. Every wait is bounded.
//
// The application ignores touches while a screen is pushed, popped, presented or dismissed, as the phone
// does. A person waits for the screen to settle before touching it, so every action here first lets a
// change in flight end (on a manual clock, time moves on to its end); only doubleTap touches twice
// without waiting.
//
// `tap`, `type` and `swipe` record a failure with the reason when they cannot act (DriverReport: in a
// test, a failure of the test), and return the result; the `try` forms only return it, for tests that expect
// the refusal.
class Driver {
 public:
  // Drives every visible window of the shared application, as they are at each call.
  Driver();
  // Drives only these windows.
  explicit Driver(std::vector<std::shared_ptr<ui::Window>> windows);

  // The windows in use, back to front, laid out.
  std::vector<std::shared_ptr<ui::Window>> windows() const;

  // Finding. A view matches by what it shows: a label's text, a button's current title, a text field's
  // text or (while empty) placeholder, a text view's text, a segment's title; or by its accessibility
  // identifier or label. Only visible views match: in a visible window, nothing hidden or transparent
  // up its superview chain, and some of it inside the window and its clipping superviews. When several
  // match, the front-most wins.
  std::shared_ptr<ui::View> find(const std::string& textOrIdentifier) const;
  std::vector<std::shared_ptr<ui::View>> findAll(const std::string& textOrIdentifier) const;
  template <class T>
  std::shared_ptr<T> findAs(const std::string& textOrIdentifier) const {
    for (auto it = candidates(textOrIdentifier); auto& v : it)
      if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
  }
  // The first visible view of a kind, front-most first (a table, the only text field).
  template <class T>
  std::shared_ptr<T> first() const {
    for (auto& v : visibleViews())
      if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
  }
  bool isVisible(const ui::View& view) const;
  // Every visible text in reading order (top to bottom, then left to right); a secure field shows dots.
  std::vector<std::string> visibleTexts() const;
  bool showsText(const std::string& text) const { return find(text) != nullptr; }

  // Tapping: aims at the centre of the visible part of the view and sends the touch through hit
  // testing of the front-most window there.
  TapResult tap(const std::string& textOrIdentifier);
  TapResult tap(const std::shared_ptr<ui::View>& view);
  TapResult tryTap(const std::string& textOrIdentifier);
  TapResult tryTap(const std::shared_ptr<ui::View>& view);
  // Would a tap reach the view? Sends nothing.
  TapResult checkTappable(const std::shared_ptr<ui::View>& view) const;
  // Two taps at the same place with no time between them, as a quick double click: the second goes down
  // as soon as the first lifts, whatever the first one started.
  DoubleTapResult doubleTap(const std::string& textOrIdentifier);
  // Lets the screen changes in flight end, as a person waits for a screen to settle: on a manual clock
  // time moves on to the change's end (firing what falls due before it), on a real clock the loop runs.
  // Returns whether no change is in flight any more; bounded.
  bool waitForTransitions();
  // Taps the button of that title on the front-most alert or action sheet.
  TapResult tapAlertButton(const std::string& title);

  // Typing: makes the text field or text view first responder by tapping it (when it is not already),
  // then types key by key through the input path, so its delegate and notifications run. Keys the
  // delegate refuses are not failures; the field's text tells what was taken.
  TapResult type(const std::shared_ptr<ui::View>& input, const std::string& text);
  // The input found by its text, placeholder or identifier.
  TapResult type(const std::string& inputTextOrIdentifier, const std::string& text);
  // Into the current first responder.
  TapResult type(const std::string& text);
  // Pastes over the whole text of the field, as select-all and paste would: no key is pressed, the
  // delegate is asked with the whole text. Not tapped when the delegate refuses it.
  TapResult paste(const std::shared_ptr<ui::TextField>& field, const std::string& text);
  // The return key of the first responder: true when a text input took the key, whatever it did with
  // it (a line break, the end of editing, nothing); false when no text input is being edited.
  bool pressReturn();
  // Resigns the first responder, as a tap outside the field (with endEditing) would; the keyboard goes.
  void dismissKeyboard();

  // Swiping: the finger moves `distance` points in `direction` starting at the centre of the visible
  // part of the scroll view (or any view with swipe recognizers).
  enum class Direction { up, down, left, right };
  TapResult swipe(const std::shared_ptr<ui::View>& view, Direction direction, double distance = 200);
  // What a swipe that way over the screen moves: the front-most visible scroll view whose content
  // reaches past its bounds along that axis, or view with a swipe recognizer for that direction.
  std::shared_ptr<ui::View> swipeTarget(Direction direction) const;
  // Pulls the front-most visible list that has a pull-down refresh strip down past the strip and lets
  // go, a list shorter than the screen too, until it starts a refresh (a few pulls at most).
  TapResult tryPullToRefresh();
  // Swipes until the scroll view's content offset reaches its end in that direction; at most
  // `maxSwipes`. Returns whether the end was reached.
  bool swipeToEnd(const std::shared_ptr<ui::ScrollView>& scrollView, Direction direction,
                  double distance = 300, int maxSwipes = 10000);

  // Lists, grids and form controls. Each finds its target by the text it shows (or its accessibility
  // identifier), acts as a finger would, and says why when it cannot. The `try` forms only return the
  // result; the others also record a test failure.
  //
  // Swipes the table row showing the text to the left; succeeds when the row then offers its delete
  // button.
  TapResult trySwipeRow(const std::string& rowText);
  TapResult swipeRow(const std::string& rowText);
  // Taps the row showing the text in a table that is editing and takes selections while editing; the
  // row ends selected, or deselected when it was selected with multiple selection.
  TapResult trySelectRowInEditing(const std::string& rowText);
  TapResult selectRowInEditing(const std::string& rowText);
  // Taps the grid item (collection view cell) showing the text.
  TapResult tryTapGridItem(const std::string& itemText);
  TapResult tapGridItem(const std::string& itemText);
  // Taps the check box of that title when it does not already show `checked`.
  TapResult trySetCheckBox(const std::string& title, bool checked);
  TapResult setCheckBox(const std::string& title, bool checked);
  // Taps the switch showing the text (a text switch) or of that identifier. A control laid over the
  // switch takes the tap, as it would take a finger's; the result's hitView tells which.
  TapResult tryFlipSwitch(const std::string& textOrIdentifier);
  TapResult flipSwitch(const std::string& textOrIdentifier);
  // Pictures and sharing (DriverMedia.cpp).
  // A finger drags the view by `delta` points from the centre of its visible part: pans and scroll views.
  TapResult drag(const std::shared_ptr<ui::View>& view, ui::Point delta);
  // Two fingers pinch the view to `scale` times their distance: the first pinch recognizer of the view
  // or its superviews hears it.
  TapResult pinch(const std::shared_ptr<ui::View>& view, double scale);
  // The image picker on screen: taps the album picture of that file name and, when editing is allowed,
  // accepts the crop as it is shown ("选取").
  TapResult pickPhoto(const std::string& name);
  TapResult tryPickPhoto(const std::string& name);
  // The crop of the image picker on screen, or null.
  std::shared_ptr<ui::View> visiblePhotoCrop() const;
  // The share sheet on screen: taps the target of that title ("微信", "QQ") or "取消".
  TapResult chooseShareTarget(const std::string& title);
  TapResult tryChooseShareTarget(const std::string& title);

  // Accessibility (DriverAccessibility.cpp): the screen as a screen reader and a keyboard alone reach it.
  // The elements of the windows in reading order, each with its label, value, traits and frame.
  std::vector<ui::AccessibilityElement> accessibilityElements() const;
  // The first element in reading order with that label, or nullopt.
  std::optional<ui::AccessibilityElement> accessibilityElement(const std::string& label) const;
  // The reader's double tap on the element of that label, once the screen settled: the element's own
  // activation or a tap at its middle. Records a failure and returns false when there is none or
  // nothing took it.
  bool activate(const std::string& label);
  // The reader's swipe up (increment) or down on the adjustable element of that label.
  bool adjust(const std::string& label, bool increment);
  // A key of the physical keyboard for the focus (Tab, Shift+Tab, Enter or Space, Escape, the arrows),
  // once the screen settled. Returns whether it did anything.
  bool pressKey(ui::KeyboardFocus::Key key);
  // Presses Tab (or Shift+Tab) until the control of that label has the focus, at most once round the
  // screen; records a failure and returns false when it is never reached.
  bool tabTo(const std::string& label, bool backwards = false);
  // The focused control, or nullopt.
  std::optional<ui::AccessibilityElement> focusedElement() const;

  // Time (manual clock only) and the run loop.
  void advance(double seconds);
  bool runUntilIdle(double timeout = 5.0);
  bool runUntil(const std::function<bool()>& predicate, double timeout = 5.0);

  // State of the application.
  // The controller in front of the front-most window with a root controller: presented screens first,
  // then the top of each navigation controller and the selected tab of each tab bar controller.
  std::shared_ptr<ui::ViewController> topController() const;
  template <class T>
  std::shared_ptr<T> topControllerAs() const {
    return std::dynamic_pointer_cast<T>(topController());
  }
  // Alerts (in the order shown; the first is on screen, the others wait) then action sheets.
  std::vector<AlertInfo> alerts() const;
  // Every text the progress and message overlays have shown, oldest first.
  std::vector<std::string> hudMessages() const;

  // Paints the windows to a PNG at the screen's scale. A relative path goes into the test output
  // folder. Returns the path written, or the empty text when it could not be written.
  std::string snapshot(const std::string& path) const;

 private:
  std::vector<std::shared_ptr<ui::Window>> shownWindows() const;
  std::vector<std::shared_ptr<ui::View>> candidates(const std::string& textOrIdentifier) const;
  // Visible views, front-most first.
  std::vector<std::shared_ptr<ui::View>> visibleViews() const;
  TapResult checkTappable(const std::shared_ptr<ui::View>& view, const std::string& wanted) const;
  // checkTappable once the screen has settled: where every action aims.
  TapResult aim(const std::shared_ptr<ui::View>& view, const std::string& wanted = {});
  TapResult tapImpl(const std::shared_ptr<ui::View>& view, const std::string& label);
  TapResult notFound(const std::string& textOrIdentifier) const;
  // The visible view of kind T that holds a view showing the text (a row holding its label).
  template <class T>
  std::shared_ptr<T> holderOf(const std::string& textOrIdentifier) const;
  static TapResult recorded(const char* what, TapResult result);

  std::optional<std::vector<std::weak_ptr<ui::Window>>> windows_;
};

}  // namespace testing
