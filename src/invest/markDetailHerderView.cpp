/*
 * Shows a borrower's details as a heading and caption and value pairs. The constructor creates the
 * labels and adds them as subviews, with the values still empty. setModel then only replaces the
 * value texts, so it can be called again on the same view, and layoutSubviews alone decides where
 * each label sits.
 */
#include "invest/markDetailHerderView.h"

#include "invest/InvestCommon.h"
#include "invest/markDetailModel.h"
#include "platform/ui/text/Font.h"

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
  TheBorrowerDetail_ = makeLabel("借款人详情：", 14);
  // Two captions end in an ASCII colon, as the platform's own pages write them.
  realNameLabel_ = makeLabel("真实姓名：", 12);
  sexLabel_ = makeLabel("性别：", 12);
  maritalLabel_ = makeLabel("婚姻状况：", 12);
  cityLabel_ = makeLabel("户口：", 12);
  ageLabel_ = makeLabel("年龄：", 12);
  educationLabel_ = makeLabel("教育情况:", 12);
  hoseLabel_ = makeLabel("购房情况：", 12);
  carLabel_ = makeLabel("购车情况:", 12);
  // Walks over the addresses of the members, so each assignment fills the member itself. setModel
  // and layoutSubviews dereference these pointers without a null check, so a new value label has
  // to be listed here too.
  for (auto* value : {&realName_, &sex_, &marital_, &city_, &age_, &education_, &hose_, &car_})
    *value = makeLabel("", 12);
  for (const auto& label :
       {TheBorrowerDetail_, realNameLabel_, sexLabel_, maritalLabel_, cityLabel_, ageLabel_, educationLabel_,
        hoseLabel_, carLabel_, realName_, sex_, marital_, city_, age_, education_, hose_, car_}) {
    addSubview(label);
  }
}

void markDetailHerderView::setModel(const markDetailModel& model) {
  realName_->setText(model.realName());
  sex_->setText(model.sex());
  marital_->setText(model.marital());
  city_->setText(model.city());
  age_->setText(model.age());
  education_->setText(model.education());
  hose_->setText(model.hose());
  car_->setText(model.car());
}

void markDetailHerderView::layoutSubviews() {
  ui::View::layoutSubviews();
  using InvestCommon::scaledRect;
  TheBorrowerDetail_->setFrame(scaledRect(15, 15, 120, 14));
  struct Row {
    double y;
    double captionWidth;
    std::shared_ptr<ui::Label> leftCaption, leftValue, rightCaption, rightValue;
  };
  // Rows are 19 units apart (44, 63, 82, 101), in the units scaledRect takes. The last one ends at
  // 101 + 9 = 110, just above the strip the controller lays over the header at 115. A fifth row
  // would need both the strip and the header moved.
  const Row rows[] = {{44, 70, realNameLabel_, realName_, sexLabel_, sex_},
                      {63, 70, maritalLabel_, marital_, cityLabel_, city_},
                      {82, 70, ageLabel_, age_, educationLabel_, education_},
                      {101, 80, hoseLabel_, hose_, carLabel_, car_}};
  for (const auto& row : rows) {
    row.leftCaption->setFrame(scaledRect(15, row.y, row.captionWidth, 9));
    row.leftValue->setFrame(scaledRect(85, row.y, 80, 9));
    row.rightCaption->setFrame(scaledRect(160, row.y, row.captionWidth, 9));
    row.rightValue->setFrame(scaledRect(230, row.y, 80, 9));
  }
}
