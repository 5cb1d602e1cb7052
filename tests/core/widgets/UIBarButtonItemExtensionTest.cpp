/*
 * Checks a factory that wraps a button in a bar item: the button gets a normal and a highlighted
 * background image, takes its size from the image, and calls a member function of a target it does
 * not keep alive. The fixture writes two small SVG files into a temporary folder and points the
 * image loader there, so the tests know the exact names and sizes. One test taps the button on
 * screen; the others send the touch event to it directly.
 */
#include "core/widgets/UIBarButtonItemExtension.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/AppTest.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"

namespace {

// A target that counts its calls, so a test can tell one press from none or two.
class SearchScreen : public ui::ViewController {
 public:
  void search() { ++searches; }
  int searches = 0;
};

class UIBarButtonItemExtensionTest : public testing::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // The resource directory is shared by the whole process, so the old value is saved before it
    // is replaced.
    savedDirectory_ = ui::Image::resourceDirectory();
    // The test's name is part of the folder's name, which keeps one test's clean-up away from
    // another's files.
    folder_ =
        std::filesystem::temp_directory_path() /
        ("qinglan-bar-item-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(folder_);
    writeSvg("navigationbar_search", 24, 22, "#ffffff");
    writeSvg("navigationbar_search_highlighted", 24, 22, "#999999");
    ui::Image::setResourceDirectory(folder_.string());
  }

  void TearDown() override {
    // The loader is pointed back before the folder is deleted, so it is not left on a path that no
    // longer exists.
    ui::Image::setResourceDirectory(savedDirectory_);
    std::filesystem::remove_all(folder_);
    AppTest::TearDown();
  }

  void writeSvg(const std::string& name, int width, int height, const char* fill) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete before an image is loaded from it.
    std::ofstream(folder_ / (name + ".svg"))
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\"><rect width=\"" << width << "\" height=\"" << height << "\" fill=\"" << fill << "\"/></svg>";
  }

  // The screen in a navigation controller with the item on the right of its bar.
  std::shared_ptr<ui::Button> showWithItem(const std::shared_ptr<SearchScreen>& screen,
                                           const std::shared_ptr<ui::BarButtonItem>& item) {
    screen->navigationItem()->setRightBarButtonItem(item);
    showInWindow(ui::NavigationController::initWithRootViewController(screen));
    // Gives null when the custom view is not a button; the caller has to check. The identifier
    // gives the driver a name to tap by, as the button has no caption.
    auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
    if (button) button->setAccessibilityIdentifier("search");
    return button;
  }

  std::filesystem::path folder_;
  std::string savedDirectory_;
};

TEST_F(UIBarButtonItemExtensionTest, ButtonShowsBothImagesAtTheImagesSizeAndTapsReachTheTarget) {
  auto screen = std::make_shared<SearchScreen>();
  auto item = UIBarButtonItemExtension::itemWithImageNameHighImageNameTargetAction(
      "navigationbar_search", "navigationbar_search_highlighted", screen, &SearchScreen::search);
  auto button = showWithItem(screen, item);

  ASSERT_NE(button, nullptr);
  // The width and height written into the SVG files.
  EXPECT_EQ(button->frame().size, (ui::Size{24, 22}));
  ASSERT_NE(button->backgroundImageForState(ui::ControlState::normal), nullptr);
  EXPECT_EQ(button->backgroundImageForState(ui::ControlState::normal)->name(), "navigationbar_search");
  ASSERT_NE(button->backgroundImageForState(ui::ControlState::highlighted), nullptr);
  EXPECT_EQ(button->backgroundImageForState(ui::ControlState::highlighted)->name(),
            "navigationbar_search_highlighted");

  ASSERT_TRUE(driver().tap("search"));
  EXPECT_EQ(screen->searches, 1);
}

TEST_F(UIBarButtonItemExtensionTest, MissingImagesGiveAnEmptyButtonInsteadOfFailing) {
  auto screen = std::make_shared<SearchScreen>();
  auto item = UIBarButtonItemExtension::itemWithImageNameHighImageNameTargetAction(
      "no_such", "no_such_either", screen, &SearchScreen::search);
  auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->frame().size, (ui::Size{0, 0}));
  // A button of 0 by 0 has no area to touch, so the event is sent directly. The action is still
  // connected although both images are missing.
  button->sendActionsForControlEvents(ui::ControlEvents::touchUpInside);
  EXPECT_EQ(screen->searches, 1);
}

TEST_F(UIBarButtonItemExtensionTest, ATargetThatIsGoneHearsNothing) {
  auto screen = std::make_shared<SearchScreen>();
  auto item = UIBarButtonItemExtension::itemWithImageNameHighImageNameTargetAction(
      "navigationbar_search", "navigationbar_search_highlighted", screen, &SearchScreen::search);
  std::weak_ptr<SearchScreen> weak = screen;
  // Drops the test's own pointer, so the object survives only if the item owns it too.
  screen.reset();
  EXPECT_TRUE(weak.expired()) << "the item does not keep its target alive";
  auto button = std::dynamic_pointer_cast<ui::Button>(item->customView());
  ASSERT_NE(button, nullptr);
  // No check follows: the test passes if the call returns without reaching for the destroyed
  // target.
  button->sendActionsForControlEvents(ui::ControlEvents::touchUpInside);
}

}  // namespace
