#pragma once

#include <memory>

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class markDetailModel;

// The borrower panel above a loan's description: a heading and four rows of two captions with their
// values.
class markDetailHerderView : public ui::View {
 public:
  static std::shared_ptr<markDetailHerderView> create();
  markDetailHerderView();

  void setModel(const markDetailModel& model);
  void layoutSubviews() override;

  std::shared_ptr<ui::Label> TheBorrowerDetail, realNameLabel, sexLabel, maritalLabel, cityLabel, ageLabel,
      educationLabel, hoseLabel, carLabel;
  std::shared_ptr<ui::Label> realName, sex, marital, city, age, education, hose, car;
};
