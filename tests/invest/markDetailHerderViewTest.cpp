#include "invest/markDetailHerderView.h"

#include <gtest/gtest.h>

#include "invest/markDetailModel.h"
#include "platform/testing/AppTest.h"
#include "platform/ui/graphics/Screen.h"

namespace {

using markDetailHerderViewTest = ::testing::AppTest;

TEST_F(markDetailHerderViewTest, ShowsTheBorrowerUnderItsCaptionsScaledToTheScreen) {
  ui::Screen::main().setSize(ui::Size{375, 667});
  markDetailModel model;
  model.setValuesForKeysWithDictionary({{"realName", "王**"},
                                        {"sex", "女"},
                                        {"marital", "已婚"},
                                        {"city", "浙江杭州"},
                                        {"age", 34},
                                        {"education", "本科"},
                                        {"hose", "有"},
                                        {"car", nullptr},
                                        {"purpose", "资金周转"}});
  auto header = markDetailHerderView::create();
  header->setFrame(ui::Rect(0, 0, 375, 125 * 667.0 / 568));
  header->setModel(model);
  header->layoutIfNeeded();
  struct Row {
    std::shared_ptr<ui::Label> caption;
    const char* captionText;
    std::shared_ptr<ui::Label> value;
    const char* valueText;
    double x, y;
  };
  const Row rows[] = {{header->realNameLabel(), "真实姓名：", header->realName(), "王**", 85, 44},
                      {header->sexLabel(), "性别：", header->sex(), "女", 230, 44},
                      {header->cityLabel(), "户口：", header->city(), "浙江杭州", 230, 63},
                      {header->ageLabel(), "年龄：", header->age(), "34", 85, 82},
                      {header->educationLabel(), "教育情况:", header->education(), "本科", 230, 82},
                      {header->carLabel(), "购车情况:", header->car(), "", 230, 101}};
  for (const auto& row : rows) {
    EXPECT_EQ(row.caption->text(), row.captionText);
    EXPECT_EQ(row.value->text(), row.valueText);
    EXPECT_DOUBLE_EQ(row.value->frame().minX(), row.x * 375 / 320) << row.captionText;
    EXPECT_DOUBLE_EQ(row.value->frame().minY(), row.y * 667 / 568) << row.captionText;
    EXPECT_DOUBLE_EQ(row.caption->frame().minY(), row.value->frame().minY()) << row.captionText;
  }
  EXPECT_EQ(header->TheBorrowerDetail()->text(), "借款人详情：");
  // The purpose is carried but not shown.
  for (const auto& view : header->subviews()) {
    if (auto label = std::dynamic_pointer_cast<ui::Label>(view)) {
      EXPECT_NE(label->text(), "资金周转");
    }
  }
}

}  // namespace
