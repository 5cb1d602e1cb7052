// The application's own screens with the desktop's high contrast on, as the screen shows them: every
// text field in sight has an edge (its border or underline) 3 : 1 from what is behind it, and the
// keyboard's focus ring stands 3 : 1 from its halo wherever Tab takes it.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "account/OptionsController.h"
#include "app/RegisteredAppFixture.h"
#include "borrow/UserMessageVCtr.h"
#include "core/session/AppDefaultUtil.h"
#include "core/session/ZHttpService.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/controllers/Application.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/focus/Accessibility.h"
#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/TextInput.h"
#include "platform/ui/views/Responder.h"
#include "shell/RootTabBarViewController.h"
#include "user/LoginViewController.h"

namespace high_contrast_screens {
namespace {

using Key = ui::KeyboardFocus::Key;
// Pixels to a screen point in the painted picture, so a pixel is half a point wide.
constexpr double kScale = 2;

// Takes screen points and reads one pixel: the point (10, 20) is the pixel at column 20, row 40.
// It does not check bounds, so inside() has to be asked first.
ui::Color pixelAt(cairo_surface_t* surface, ui::Point p) {
  // Cairo asks for a flush before its pixels are read directly, as drawing may still be pending.
  cairo_surface_flush(surface);
  const int x = static_cast<int>(p.x * kScale);
  const int y = static_cast<int>(p.y * kScale);
  // The stride counts bytes and may include padding, so the row is found on a byte pointer before
  // it is read as 32-bit pixels.
  const unsigned char* row =
      cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  // A pixel is one native 32-bit word with red in bits 16 to 23, green below it and blue lowest;
  // the top byte is left out.
  const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
  return ui::Color::rgb255(static_cast<int>((v >> 16) & 0xff), static_cast<int>((v >> 8) & 0xff),
                           static_cast<int>(v & 0xff));
}

// Parts of a control can lie beyond the screen, where there is no pixel to read.
bool inside(cairo_surface_t* surface, ui::Point p) {
  return p.x >= 0 && p.y >= 0 && p.x * kScale < cairo_image_surface_get_width(surface) &&
         p.y * kScale < cairo_image_surface_get_height(surface);
}

// The farthest a pixel inside `part` (screen points) stands from `ground`.
double farthestFrom(cairo_surface_t* surface, const ui::Rect& part, const ui::Color& ground) {
  // A contrast ratio is never below 1, the value of a colour against itself. A part that lies
  // wholly off the screen therefore gives 1 and counts as a fault.
  double best = 1;
  // Steps of half a point visit each pixel once.
  for (double y = part.minY(); y < part.maxY(); y += 1 / kScale)
    for (double x = part.minX(); x < part.maxX(); x += 1 / kScale)
      if (inside(surface, {x, y})) best = std::max(best, ui::contrastRatio(pixelAt(surface, {x, y}), ground));
  return best;
}

// Faults are gathered over all the screens and asserted once at the end, so one run lists
// everything that is too faint.
class HighContrastScreensTest : public support::RegisteredAppFixture {
 protected:
  void SetUp() override {
    // Set before the application starts, so that its screens are built with high contrast on.
    ui::setHighContrast(true);
    RegisteredAppFixture::SetUp();
  }
  void TearDown() override {
    RegisteredAppFixture::TearDown();
    // The setting is global and is cleared after the screens have gone, so it does not reach later
    // tests.
    ui::setHighContrast(false);
  }

  // Finishes the transitions, then gives delayed work a second, then empties the queue. A picture
  // taken sooner could catch a screen half way in.
  void settle() {
    driver().waitForTransitions();
    driver().advance(1);
    driver().runUntilIdle();
  }

  // The text inputs a person sees on the screen: shown, and the bottom of each not covered.
  std::vector<std::shared_ptr<ui::View>> fieldsInSight() {
    std::vector<std::shared_ptr<ui::View>> out;
    // A std::function because the lambda has to call itself for the subviews.
    std::function<void(const std::shared_ptr<ui::View>&, ui::Window&)> walk =
        [&](const std::shared_ptr<ui::View>& view, ui::Window& window) {
          // A hidden or almost transparent view takes its subviews out of sight with it, so the
          // walk stops there.
          if (view->isHidden() || view->alpha() < 0.01) return;
          if (ui::TextInput::of(view.get())) {
            const ui::Rect r = view->convertRectToView(view->bounds(), nullptr);
            // One point up from the lower edge, near where measure() looks for the line; the edge
            // itself no longer belongs to the rectangle.
            const ui::Point bottom{r.midX(), r.maxY() - 1};
            auto hit = window.bounds().contains(bottom) ? window.hitTest(bottom) : nullptr;
            // The hit may be the field or a view inside it. Anything else lies over the field,
            // which then does not count as seen.
            if (hit && (hit == view || hit->isDescendantOfView(view.get()))) out.push_back(view);
            return;
          }
          for (const auto& sub : view->subviews()) walk(sub, window);
        };
    for (const auto& window : ui::Application::shared().windows())
      if (window && !window->isHidden()) walk(window, *window);
    return out;
  }

  // Measures the screen in front and notes what a person could not see. Returns the fields measured.
  int measure(const std::string& screen) {
    settle();
    int fields = 0;
    // One picture serves all the fields, since nothing changes between them.
    auto picture = render::paintScreen(kScale);
    for (const auto& field : fieldsInSight()) {
      const ui::Rect r = field->convertRectToView(field->bounds(), nullptr);
      // The lowest 1.5 points, without 3 at each end. A field 300 wide and 40 high at (10, 100)
      // gives x from 13 to 307 and y from 138.5 to 140.
      const ui::Rect edge(r.minX() + 3, r.maxY() - 1.5, r.width() - 6, 1.5);
      const double ratio = farthestFrom(picture.get(), edge, ui::backgroundBehind(*field));
      ++fields;
      ++fields_;
      // The allowance of 0.05 leaves room for rounding in 8-bit colours, so for 3 : 1 a measured
      // 2.95 still passes.
      if (ratio < ui::kControlContrast - 0.05) {
        std::ostringstream fault;
        fault << screen << ": the field at " << r << " has an edge of " << ratio << " : 1";
        // A set, so the same fault met twice is listed once.
        faults_.insert(fault.str());
      }
    }
    // Comes last because Tab moves the focus and can start editing, which would change the picture
    // of the fields.
    measureFocusRings(screen);
    return fields;
  }

  // Tab round the screen's controls, the ring measured on a side with room for its halo at each.
  void measureFocusRings(const std::string& screen) {
    std::optional<ui::AccessibilityElement> first;
    // The round normally ends when Tab is back at the first control; 40 presses is the limit for a
    // screen where that does not happen.
    for (int i = 0; i < 40; ++i) {
      if (!driver().pressKey(Key::tab)) break;
      const auto focused = driver().focusedElement();
      if (!focused) break;
      // Both the label and the frame must agree, since two controls may share a label.
      if (first && first->label == focused->label && first->frame == focused->frame) break;
      if (!first) first = focused;
      const auto ring = ui::KeyboardFocus::shared().ringFrame();
      if (!ring) continue;
      // Painted again at each stop because the ring has moved.
      auto picture = render::paintScreen(kScale);
      // The ring's line runs 2 points outside the control, inside a halo reaching 5 points out.
      const ui::Point sides[][2] = {{{ring->minX() - 2, ring->midY()}, {ring->minX() - 4.5, ring->midY()}},
                                    {{ring->maxX() + 2, ring->midY()}, {ring->maxX() + 4.5, ring->midY()}},
                                    {{ring->midX(), ring->minY() - 2}, {ring->midX(), ring->minY() - 4.5}},
                                    {{ring->midX(), ring->maxY() + 2}, {ring->midX(), ring->maxY() + 4.5}}};
      // Tries left, right, top and bottom and measures the first side whose two points are both on
      // the screen. With the ring's left edge at x = 3 the halo's point would be at -1.5, so the
      // right side is tried next.
      for (const auto& side : sides) {
        if (!inside(picture.get(), side[0]) || !inside(picture.get(), side[1])) continue;
        const double ratio =
            ui::contrastRatio(pixelAt(picture.get(), side[0]), pixelAt(picture.get(), side[1]));
        ++rings_;
        if (ratio < ui::kControlContrast - 0.05) {
          std::ostringstream fault;
          fault << screen << ": the ring round \"" << focused->label << "\" stands " << ratio << " : 1";
          faults_.insert(fault.str());
        }
        break;
      }
    }
    // Escape is pressed only while a field is being edited. Without editing it would work as the
    // back arrow and leave the screen under test.
    if (ui::Responder::currentFirstResponder()) driver().pressKey(Key::escape);
    settle();
  }

  // The tab frame is either the window's root or the first controller of a navigation stack there,
  // so front() is taken and not the top. The result is null when there is no key window or the
  // root is something else.
  std::shared_ptr<RootTabBarViewController> tabFrame() {
    auto window = ui::Application::shared().keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(root))
      root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front();
    return std::dynamic_pointer_cast<RootTabBarViewController>(root);
  }

  // One line for each edge or ring that is too faint, with its screen.
  std::set<std::string> faults_;
  int fields_ = 0;
  // Counts the rings measured, at most one for each stop of Tab.
  int rings_ = 0;
};

TEST_F(HighContrastScreensTest, FieldEdgesAndTheFocusRingStandThreeToOneOnTheMainScreens) {
  ASSERT_TRUE(runUntil([&] { return driver().showsText("青岚季盈 QL-1021"); }));
  measure("home");
  ASSERT_TRUE(driver().activate("投资"));
  measure("投资");

  ASSERT_TRUE(driver().activate("我"));
  settle();
  ASSERT_TRUE(driver().topControllerAs<LoginViewController>());
  // The count guards against a pass with nothing measured: a field that is covered or not found
  // adds no fault.
  EXPECT_GE(measure("login"), 2) << "both of the login's fields were in sight";
  ASSERT_TRUE(driver().type("手机号", "13800000000"));
  ASSERT_TRUE(driver().type("密码", "qinglan123"));
  ASSERT_TRUE(driver().activate(LoginViewController::kLoginTitle));
  ASSERT_TRUE(runUntil([&] { return ZHttpService::instance().isLogin(); }));
  settle();

  ASSERT_TRUE(runUntil([&] { return driver().accessibilityElement("设置").has_value(); }));
  ASSERT_TRUE(driver().activate("设置"));
  settle();
  ASSERT_TRUE(driver().topControllerAs<OptionsController>());
  measure("settings");
  // Works as the back arrow here, since measure() has already ended any editing.
  ASSERT_TRUE(driver().pressKey(Key::escape));
  settle();

  // The loan application, as the tab bar's middle button opens it for a customer with an escrow account.
  AppDefaultUtil::sharedInstance().setBankAccount(true);
  // Looked up after the account flag is set, as that flag decides what the middle button opens.
  auto frame = tabFrame();
  ASSERT_TRUE(frame);
  // Calls the tab frame's handler directly with the button's index, so no point on the bar has to
  // be found.
  frame->itemButtonTappedAtIndex(2);
  settle();
  ASSERT_TRUE(driver().topControllerAs<UserMessageVCtr>());
  measure("the loan application's first step");
  ASSERT_TRUE(driver().activate("下一步"));
  settle();
  ASSERT_TRUE(runUntil([&] { return driver().showsText("借款信息"); }));
  EXPECT_GE(measure("the loan application"), 2) << "the amount and the term were in sight";

  // A lower limit for the whole run, so that the test cannot pass because Tab found no ring.
  EXPECT_GE(rings_, 10) << "the focus ring was measured on every screen";
  std::string all;
  for (const auto& fault : faults_) all += "\n  " + fault;
  EXPECT_TRUE(faults_.empty()) << faults_.size() << " faults:" << all;
  std::cout << "[ measured ] " << fields_ << " field edges and " << rings_ << " focus rings\n";
}

}  // namespace
}  // namespace high_contrast_screens
