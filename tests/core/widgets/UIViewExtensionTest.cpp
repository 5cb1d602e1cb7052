/*
 * Checks free-standing helpers that read and change single parts of a view's frame. A recording
 * view keeps the frames written to it, so the tests can tell that a setter went through the
 * virtual setFrame with a complete rectangle, not just that the result is right. The last test
 * calls the helpers with shared pointers instead of references.
 */
#include "core/widgets/UIViewExtension.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/views/Label.h"

namespace {

// Records every frame written to it, to show that each setter writes the whole frame back.
class FrameRecorder : public ui::View {
 public:
  using ui::View::View;
  void setFrame(const ui::Rect& frame) override {
    // Recorded before the base class applies it, so the list holds the value exactly as the setter
    // passed it.
    written.push_back(frame);
    ui::View::setFrame(frame);
  }
  std::vector<ui::Rect> written;
};

TEST(UIViewExtension, GettersReadTheFrameAndTheCentre) {
  auto view = ui::View::create(ui::Rect(10, 20, 100, 40));
  EXPECT_EQ(UIViewExtension::x(*view), 10);
  EXPECT_EQ(UIViewExtension::y(*view), 20);
  EXPECT_EQ(UIViewExtension::width(*view), 100);
  EXPECT_EQ(UIViewExtension::height(*view), 40);
  // 10 + 100 / 2 = 60, and for y 20 + 40 / 2 = 40.
  EXPECT_EQ(UIViewExtension::centerX(*view), 60);
  EXPECT_EQ(UIViewExtension::centerY(*view), 40);
  EXPECT_EQ(UIViewExtension::size(*view), (ui::Size{100, 40}));
}

TEST(UIViewExtension, EachSetterChangesOnlyItsComponent) {
  struct Case {
    const char* name;
    std::function<void(ui::View&)> set;
    ui::Rect want;
  };
  // Moving the centre keeps the size: centre x 160 gives an origin of 160 - 50 = 110, and centre y
  // 100 gives 100 - 20 = 80.
  const std::vector<Case> cases = {
      {"setX", [](ui::View& v) { UIViewExtension::setX(v, 5); }, ui::Rect(5, 20, 100, 40)},
      {"setY", [](ui::View& v) { UIViewExtension::setY(v, -7); }, ui::Rect(10, -7, 100, 40)},
      {"setWidth keeps origin and height", [](ui::View& v) { UIViewExtension::setWidth(v, 30); },
       ui::Rect(10, 20, 30, 40)},
      {"setHeight", [](ui::View& v) { UIViewExtension::setHeight(v, 0); }, ui::Rect(10, 20, 100, 0)},
      {"setSize",
       [](ui::View& v) {
         UIViewExtension::setSize(v, {8, 9});
       },
       ui::Rect(10, 20, 8, 9)},
      {"setCenterX keeps the centre's y", [](ui::View& v) { UIViewExtension::setCenterX(v, 160); },
       ui::Rect(110, 20, 100, 40)},
      {"setCenterY", [](ui::View& v) { UIViewExtension::setCenterY(v, 100); }, ui::Rect(10, 80, 100, 40)},
  };
  for (const auto& c : cases) {
    FrameRecorder view(ui::Rect(10, 20, 100, 40));
    // Starts the count from the setter under test.
    view.written.clear();
    c.set(view);
    EXPECT_EQ(view.frame(), c.want) << c.name;
    // rfind with position 0 tests for a prefix. The two centre setters are checked by the
    // resulting frame alone, not by how they write it.
    if (std::string(c.name).rfind("setCenter", 0) != 0) {
      ASSERT_EQ(view.written.size(), 1u) << c.name;
      EXPECT_EQ(view.written.back(), c.want) << c.name << ": the whole frame goes through setFrame";
    }
  }
}

TEST(UIViewExtension, WorksOnTheSharedPointersOfAnyViewKind) {
  auto label = ui::Label::create(ui::Rect(0, 0, 50, 20));
  UIViewExtension::setX(label, 12);
  UIViewExtension::setCenterY(label, 30);
  EXPECT_EQ(UIViewExtension::x(label), 12);
  // Centre y 30 less half the height of 20 gives 20; the x set before it is kept.
  EXPECT_EQ(label->frame(), ui::Rect(12, 20, 50, 20));
}

}  // namespace
