#include "invest/markDetailHerderView.h"

#include "invest/InvestCommon.h"
#include "invest/markDetailModel.h"
#include "platform/ui/Font.h"

namespace {

std::shared_ptr<ui::Label> makeLabel(const std::string& text, double fontSize) {
  auto label = ui::Label::create();
  label->setText(text);
  label->setFont(ui::Font::systemFontOfSize(fontSize));
  return label;
}

}  // namespace

std::shared_ptr<markDetailHerderView> markDetailHerderView::create() {
  return std::make_shared<markDetailHerderView>();
}

markDetailHerderView::markDetailHerderView() {
  TheBorrowerDetail = makeLabel("借款人详情：", 14);
  // Two captions end in an ASCII colon, as the platform's own pages write them.
  realNameLabel = makeLabel("真实姓名：", 12);
  sexLabel = makeLabel("性别：", 12);
  maritalLabel = makeLabel("婚姻状况：", 12);
  cityLabel = makeLabel("户口：", 12);
  ageLabel = makeLabel("年龄：", 12);
  educationLabel = makeLabel("教育情况:", 12);
  hoseLabel = makeLabel("购房情况：", 12);
  carLabel = makeLabel("购车情况:", 12);
  for (auto* value : {&realName, &sex, &marital, &city, &age, &education, &hose, &car})
    *value = makeLabel("", 12);
  for (const auto& label :
       {TheBorrowerDetail, realNameLabel, sexLabel, maritalLabel, cityLabel, ageLabel, educationLabel,
        hoseLabel, carLabel, realName, sex, marital, city, age, education, hose, car}) {
    addSubview(label);
  }
}

void markDetailHerderView::setModel(const markDetailModel& model) {
  realName->setText(model.realName());
  sex->setText(model.sex());
  marital->setText(model.marital());
  city->setText(model.city());
  age->setText(model.age());
  education->setText(model.education());
  hose->setText(model.hose());
  car->setText(model.car());
}

void markDetailHerderView::layoutSubviews() {
  ui::View::layoutSubviews();
  using InvestCommon::scaledRect;
  TheBorrowerDetail->setFrame(scaledRect(15, 15, 120, 14));
  struct Row {
    double y;
    double captionWidth;
    std::shared_ptr<ui::Label> leftCaption, leftValue, rightCaption, rightValue;
  };
  const Row rows[] = {{44, 70, realNameLabel, realName, sexLabel, sex},
                      {63, 70, maritalLabel, marital, cityLabel, city},
                      {82, 70, ageLabel, age, educationLabel, education},
                      {101, 80, hoseLabel, hose, carLabel, car}};
  for (const auto& row : rows) {
    row.leftCaption->setFrame(scaledRect(15, row.y, row.captionWidth, 9));
    row.leftValue->setFrame(scaledRect(85, row.y, 80, 9));
    row.rightCaption->setFrame(scaledRect(160, row.y, row.captionWidth, 9));
    row.rightValue->setFrame(scaledRect(230, row.y, 80, 9));
  }
}
