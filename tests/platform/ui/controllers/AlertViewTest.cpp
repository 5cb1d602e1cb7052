/*
 * Shows alerts and checks their button indexes, delegate calls, queueing, layout, lifetime and
 * place above other windows. Touches are given in screen coordinates and routed by the helpers to
 * the front-most window that takes them, so a test notices when something covers the alert.
 * Answering an alert tells the delegate of the click and the coming dismissal at once, and of the
 * finished dismissal after the animation. A waiting alert comes up when the one before it is
 * answered.
 */
#include "platform/ui/controllers/AlertView.h"

#include <gtest/gtest.h>

#include "platform/ui/ControllerTestSupport.h"
#include "platform/ui/focus/TouchDispatch.h"
#include "platform/ui/views/GestureRecognizer.h"

namespace ui::testing {
namespace {

// Each line starts with the alert's title, so calls from different alerts can be told apart in the
// one list.
class AlertRecorder : public AlertViewDelegate {
 public:
  void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
    calls.push_back(alert.title() + " clicked " + std::to_string(index));
  }
  void alertViewWillDismissWithButtonIndex(AlertView& alert, int index) override {
    calls.push_back(alert.title() + " will dismiss " + std::to_string(index));
  }
  void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) override {
    calls.push_back(alert.title() + " did dismiss " + std::to_string(index));
  }
  std::vector<std::string> calls;
};

class AlertViewTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    window_->setRootViewController(screen("R"));
  }
  // Where a finger finds the view's centre on the screen.
  static Point onScreen(const std::shared_ptr<View>& view) {
    // Converting to no view gives a point in the window, and the window's origin makes it a point
    // on the screen: a centre at (50, 30) in a window at (0, 20) gives (50, 50). A view outside
    // any window adds nothing.
    const auto window = view->window();
    return view->convertPointToView(view->bounds().center(), nullptr) +
           (window ? window->frame().origin : Point{});
  }
  // The window a finger at that point of the screen reaches, as the screen decides: the front-most
  // visible one that takes it.
  static std::shared_ptr<Window> windowAt(Point point) {
    auto windows = Application::shared().windows();
    // The list runs from back to front, so it is walked in reverse. A window tests points in its
    // own coordinates, hence the subtraction of its origin.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (!(*it)->isHidden() && (*it)->hitTest(point - (*it)->frame().origin)) return *it;
    }
    return nullptr;
  }
  // Says what a finger would reach without sending a touch; null when no window takes the point.
  static std::shared_ptr<View> touchedAt(Point point) {
    auto window = windowAt(point);
    return window ? window->hitTest(point - window->frame().origin) : nullptr;
  }
  // Sends a real tap and returns the view it reached, so a test can check that the intended one
  // got it.
  static std::shared_ptr<View> tapScreen(Point point) {
    auto window = windowAt(point);
    return window ? sendTap(window, point - window->frame().origin) : nullptr;
  }

  std::shared_ptr<AlertRecorder> delegate_ = std::make_shared<AlertRecorder>();
};

TEST_F(AlertViewTest, CancelButtonIsIndexZeroAndOthersFollow) {
  struct Case {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
    int cancelIndex;
    int firstOther;
    std::vector<std::string> titles;
  };
  // A cancel button takes index 0 and moves the others to start at 1; without one they start at 0.
  // A kind of button that is missing reports -1.
  const Case cases[] = {
      {"取消", {"去开通"}, 0, 1, {"取消", "去开通"}},
      {std::nullopt, {"确定", "稍后"}, -1, 0, {"确定", "稍后"}},
      {"退出", {}, 0, -1, {"退出"}},
  };
  for (const auto& c : cases) {
    auto alert = AlertView::create("标题", "", delegate_, c.cancel, c.others);
    EXPECT_EQ(alert->cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(alert->firstOtherButtonIndex(), c.firstOther);
    ASSERT_EQ(alert->numberOfButtons(), static_cast<int>(c.titles.size()));
    for (int i = 0; i < alert->numberOfButtons(); ++i) EXPECT_EQ(alert->buttonTitleAtIndex(i), c.titles[i]);
  }
}

TEST_F(AlertViewTest, TappingAButtonTellsTheDelegateItsIndexThenDismisses) {
  auto alert = AlertView::create("您暂未开通托管账户", "", delegate_, "取消", {"去开通"});
  alert->show();
  ASSERT_TRUE(alert->window());
  std::shared_ptr<Button> open;
  for (auto& b : alert->buttons()) {
    if (b->currentTitle() == "去开通") open = b;
  }
  ASSERT_TRUE(open);
  // The tap must reach the button itself, not a view lying over it.
  EXPECT_EQ(tapScreen(onScreen(open)), open);
  EXPECT_EQ(delegate_->calls,
            (std::vector<std::string>{"您暂未开通托管账户 clicked 1", "您暂未开通托管账户 will dismiss 1"}));
  // The alert has left the list and its window, though the final delegate call still waits for the
  // clock.
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  EXPECT_EQ(alert->window(), nullptr);
  advance(AlertView::kDismissDuration);
  EXPECT_EQ(delegate_->calls.back(), "您暂未开通托管账户 did dismiss 1");
}

TEST_F(AlertViewTest, SecondAlertWaitsUntilTheFirstIsDismissed) {
  auto first = AlertView::create("一", "", delegate_, "好", {});
  auto second = AlertView::create("二", "", delegate_, "好", {});
  first->show();
  second->show();
  // The list holds the waiting alert too, in the order shown; only the first has a window.
  EXPECT_EQ(AlertView::visibleAlerts(), (std::vector<std::shared_ptr<AlertView>>{first, second}));
  EXPECT_TRUE(first->isVisible());
  EXPECT_FALSE(second->isVisible());
  EXPECT_NE(first->window(), nullptr);
  EXPECT_EQ(second->window(), nullptr);

  // Answers the alert without a touch. The second one comes up at once, with no need to advance
  // the clock.
  first->clickButtonAtIndex(0);
  EXPECT_EQ(AlertView::currentAlert(), second);
  EXPECT_NE(second->window(), nullptr);
}

TEST_F(AlertViewTest, AlertCoversTheScreenSoTheScreenTakesNoTouch) {
  auto behind = Button::create(Rect(0, 200, 320, 100));
  window_->rootViewController()->view()->addSubview(behind);
  auto alert = AlertView::create("网速不给力啊", "网络不良，请检查网络设置", delegate_, "退出", {});
  alert->show();
  // The point lies inside the button, which spans 0 to 320 across and 200 to 300 down, so without
  // the alert it would be hit.
  EXPECT_NE(touchedAt(Point{10, 250}), behind);
  EXPECT_EQ(alert->messageLabel()->text(), "网络不良，请检查网络设置");
}

TEST_F(AlertViewTest, LongMessageIsCutSoTheTitleAndButtonsStayOnScreen) {
  std::string message;
  // Three hundred copies of a 14-character sentence make 4,200 characters, far more than the
  // screen can show.
  for (int i = 0; i < 300; ++i) message += "服务器返回了一段很长的说明。";
  struct Case {
    std::optional<std::string> cancel;
    std::vector<std::string> others;
  };
  // One, two and four buttons, so the room left for the message is worked out for different button
  // layouts.
  for (const Case& c : {Case{"退出", {}}, Case{"取消", {"确定"}}, Case{"取消", {"一", "二", "三"}}}) {
    SCOPED_TRACE(c.others.size());
    auto alert = AlertView::create("出错了", message, delegate_, c.cancel, c.others);
    alert->show();
    const Rect screen = Screen::main().bounds();
    const Rect frame = alert->convertRectToView(alert->bounds(), nullptr);
    EXPECT_GE(frame.minY(), screen.minY());
    EXPECT_LE(frame.maxY(), screen.maxY());
    ASSERT_TRUE(alert->titleLabel());
    EXPECT_EQ(alert->titleLabel()->text(), "出错了");
    EXPECT_GT(alert->messageLabel()->frame().height(), 0);
    EXPECT_GE(alert->messageLabel()->numberOfLines(), 1);
    EXPECT_EQ(alert->messageLabel()->lineBreakMode(), LineBreakMode::truncatingTail);
    // Each button must be what a finger finds at its centre, so neither the message nor another
    // button may cover it.
    for (const auto& button : alert->buttons()) {
      EXPECT_EQ(touchedAt(onScreen(button)), button) << button->currentTitle();
    }
    // Closing the alert and waiting out its animation leaves the next case with nothing queued
    // before it.
    tapScreen(onScreen(alert->buttons().back()));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
    advance(AlertView::kDismissDuration);
  }
  // A short message keeps every line.
  auto shortAlert = AlertView::create("提示", "网络不良，请检查网络设置", delegate_, "退出", {});
  // Zero means no limit on lines.
  EXPECT_EQ(shortAlert->messageLabel()->numberOfLines(), 0);
}

TEST_F(AlertViewTest, ShownAlertKeepsItselfAliveUntilDismissed) {
  // Observes the alert without owning it. Once the block ends, the test holds no strong reference.
  std::weak_ptr<AlertView> weak;
  {
    auto alert = AlertView::create("提示", "", delegate_, "好", {});
    alert->show();
    weak = alert;
  }
  ASSERT_NE(weak.lock(), nullptr);
  // Without animation both delegate calls come inside this one, and the alert is freed when the
  // statement ends. The locked pointer keeps it alive until then.
  weak.lock()->dismissWithClickedButtonIndexAnimated(0, false);
  EXPECT_EQ(weak.lock(), nullptr);
  EXPECT_EQ(delegate_->calls, (std::vector<std::string>{"提示 will dismiss 0", "提示 did dismiss 0"}));
}

// A notice raised while an overlay is up (a calculator's window over the screen, a drop-down's layer over
// the key window) shows in front of it and is answered without the overlay hearing the tap; once
// answered, the overlay takes touches again.
TEST_F(AlertViewTest, AnAlertShowsAboveEveryOverlayAndItsAnswerLeavesTheOverlayAlone) {
  struct Case {
    const char* name;
    double level;  // an overlay window of that level, or the key window's own layer when 0
  };
  for (const Case& c : {Case{"overlay window over the status bar", Window::kLevelStatusBar},
                        Case{"overlay window just under alerts", Window::kLevelAlert - 1},
                        Case{"layer over the key window", 0}}) {
    SCOPED_TRACE(c.name);
    int overlayTaps = 0;
    // Fills the screen and counts its taps, so a touch that slips past the alert shows up in the
    // count.
    auto cover = View::create(Screen::main().bounds());
    cover->setBackgroundColor(Color::colorWithWhiteAlpha(0, 0.5));
    cover->addGestureRecognizer(
        TapGestureRecognizer::create([&overlayTaps](GestureRecognizer&) { ++overlayTaps; }));
    std::shared_ptr<Window> overlay;
    // A level above 0 puts the cover in a window of its own; 0 puts it in the key window, where
    // there is no separate level to compare.
    if (c.level > 0) {
      overlay = Window::create();
      overlay->setWindowLevel(c.level);
      overlay->setHidden(false);
      overlay->addSubview(cover);
    } else {
      window_->addSubview(cover);
    }
    auto alert = AlertView::create("没有输入", "这一栏不收“,”，它没有输入。", delegate_, "好", {});
    alert->show();
    // Held weakly, so that the test does not keep the window alive and can check below that it is
    // freed once the alert is answered.
    std::weak_ptr<Window> alertWindow = alert->window();
    EXPECT_EQ(Application::shared().windows().back(), alertWindow.lock());
    // Cast to the common base so that a label and a button fit in one list.
    for (const auto& part : {std::static_pointer_cast<View>(alert->titleLabel()),
                             std::static_pointer_cast<View>(alert->buttons().front())}) {
      const auto hit = touchedAt(onScreen(part));
      ASSERT_TRUE(hit);
      // A label need not take touches itself, so the alert or anything inside it is accepted.
      EXPECT_TRUE(hit == alert || hit->isDescendantOfView(alert.get()));
    }
    // Around the alert, its dimming takes the finger, not the overlay.
    tapScreen(Point{5, 5});
    EXPECT_EQ(tapScreen(onScreen(alert->buttons().front())), alert->buttons().front());
    EXPECT_EQ(overlayTaps, 0);
    EXPECT_EQ(delegate_->calls.front(), "没有输入 clicked 0");
    EXPECT_EQ(alert->window(), nullptr);
    EXPECT_TRUE(alertWindow.expired());
    // The same point that the alert's dimming took before now reaches the cover. The count going
    // from 0 to 1 also proves the recogniser works, so the earlier 0 means something.
    EXPECT_EQ(touchedAt(Point{5, 5}), cover);
    tapScreen(Point{5, 5});
    EXPECT_EQ(overlayTaps, 1);
    // The last delegate call arrives during this advance, so it must come before the list is
    // cleared or it would show up in the next case.
    advance(AlertView::kDismissDuration);
    delegate_->calls.clear();
    // Takes away the overlay, so the next case does not start with two covers.
    if (overlay) overlay->setHidden(true);
    cover->removeFromSuperview();
  }
}

}  // namespace
}  // namespace ui::testing
