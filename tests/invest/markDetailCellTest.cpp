#include "invest/markDetailCell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/widgets/SJAvatarBrowser.h"
#include "invest/InvestFixture.h"
#include "invest/markDetailModel.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/pictures/Image.h"

namespace {

class markDetailCellTest : public invest_test::InvestFixture {
 protected:
  static std::shared_ptr<markDetailModel> entry(long type, const std::string& content,
                                                const std::string& plain = "") {
    auto model = std::make_shared<markDetailModel>();
    model->setType(type);
    model->setContent(content);
    model->setDescribeStr1(plain);
    return model;
  }
};

TEST_F(markDetailCellTest, EachKindOfEntryLaysOutItsOwnContent) {
  ui::Screen::main().setSize(ui::Size{375, 667});
  struct Case {
    long type;
    const char* shownText;  // null: no text
    bool picture;
  };
  const Case cases[] = {
      {0, "借款用途说明", false}, {3, "个人消费周转", false}, {1, nullptr, true}, {2, nullptr, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    auto cell = markDetailCell::cellWithTableView(nullptr);
    cell->setModel(entry(c.type, c.type == 1 ? "/upload/borrow/a.jpg" : "借款用途说明", "个人消费周转"));
    const bool hasText = cell->content1()->superview() != nullptr;
    EXPECT_EQ(hasText, c.shownText != nullptr);
    if (c.shownText) {
      EXPECT_EQ(cell->content1()->attributedText()->string(), c.shownText);
      EXPECT_DOUBLE_EQ(cell->content1()->frame().minX(), 15);
      EXPECT_DOUBLE_EQ(cell->content1()->frame().minY(), 10);
      EXPECT_EQ(cell->content1()->attributedText()->attributesAt(0).lineSpacing, 8);
    }
    EXPECT_EQ(cell->image()->superview() != nullptr, c.picture);
    if (c.picture) {
      EXPECT_EQ(cell->image()->frame(), ui::Rect(15, 5, 345, 210));
    }
  }
  // Every row is a new cell.
  EXPECT_NE(markDetailCell::cellWithTableView(nullptr), markDetailCell::cellWithTableView(nullptr));
}

TEST_F(markDetailCellTest, PictureComesFromTheServerPathAndATapEnlargesIt) {
  auto cell = markDetailCell::cellWithTableView(nullptr);
  cell->setFrame(ui::Rect(0, 0, 320, 230));
  cell->setModel(entry(1, "/upload/borrow/house.jpg"));
  ASSERT_TRUE(runUntil([&] {
    for (const auto& r : server_->requests())
      if (r.path == "/upload/borrow/house.jpg") return true;
    return false;
  }));
  auto window = ui::Window::create();
  window->makeKeyAndVisible();
  window->addSubview(cell);
  auto picture = ui::Image::filled(ui::Color::rgb255(1, 2, 3), ui::Size{20, 10});
  cell->image()->setImage(picture);
  driver().tap(cell->image());
  driver().advance(1);
  auto enlarged = std::dynamic_pointer_cast<ui::ImageView>(
      window->subviews().back()->viewWithTag(SJAvatarBrowser::kImageTag));
  ASSERT_TRUE(enlarged);
  EXPECT_EQ(enlarged->image(), picture);
}

}  // namespace
