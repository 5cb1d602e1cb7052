/*
 * Declares a view that keeps one label pointer for each caption and each value, and shares them
 * through read-only accessors. The labels are made in the constructor, filled by setModel and
 * placed by layoutSubviews. Callers cannot swap a label, but can change the one they are given.
 */
#pragma once

#include <memory>

#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// A forward declaration is enough, because the model is only taken by reference here; the source
// file includes the full type.
class markDetailModel;

// The borrower panel above a loan's description: a heading and four rows of two captions with their
// values.
class markDetailHerderView : public ui::View {
 public:
  static std::shared_ptr<markDetailHerderView> create();
  markDetailHerderView();

  // Copies the texts over once and keeps no reference to the model, so a later change to the model
  // shows only after another call.
  void setModel(const markDetailModel& model);
  void layoutSubviews() override;

  // Returns a reference to the member pointer, valid while the view lives; copy the shared_ptr to
  // keep the label longer.
  const std::shared_ptr<ui::Label>& TheBorrowerDetail() const { return TheBorrowerDetail_; }
  const std::shared_ptr<ui::Label>& realNameLabel() const { return realNameLabel_; }
  const std::shared_ptr<ui::Label>& sexLabel() const { return sexLabel_; }
  const std::shared_ptr<ui::Label>& maritalLabel() const { return maritalLabel_; }
  const std::shared_ptr<ui::Label>& cityLabel() const { return cityLabel_; }
  const std::shared_ptr<ui::Label>& ageLabel() const { return ageLabel_; }
  const std::shared_ptr<ui::Label>& educationLabel() const { return educationLabel_; }
  const std::shared_ptr<ui::Label>& hoseLabel() const { return hoseLabel_; }
  const std::shared_ptr<ui::Label>& carLabel() const { return carLabel_; }
  const std::shared_ptr<ui::Label>& realName() const { return realName_; }
  const std::shared_ptr<ui::Label>& sex() const { return sex_; }
  const std::shared_ptr<ui::Label>& marital() const { return marital_; }
  const std::shared_ptr<ui::Label>& city() const { return city_; }
  const std::shared_ptr<ui::Label>& age() const { return age_; }
  const std::shared_ptr<ui::Label>& education() const { return education_; }
  const std::shared_ptr<ui::Label>& hose() const { return hose_; }
  const std::shared_ptr<ui::Label>& car() const { return car_; }

 private:
  // The fields without the Label suffix hold the borrower's values, the ones setModel writes. They
  // start as empty texts.
  std::shared_ptr<ui::Label> realName_;
  std::shared_ptr<ui::Label> sex_;
  std::shared_ptr<ui::Label> marital_;
  std::shared_ptr<ui::Label> city_;
  std::shared_ptr<ui::Label> age_;
  std::shared_ptr<ui::Label> education_;
  std::shared_ptr<ui::Label> hose_;
  std::shared_ptr<ui::Label> car_;
  // The heading and the captions get their fixed texts in the constructor, and setModel leaves
  // them alone.
  std::shared_ptr<ui::Label> TheBorrowerDetail_;
  std::shared_ptr<ui::Label> realNameLabel_;
  std::shared_ptr<ui::Label> sexLabel_;
  std::shared_ptr<ui::Label> maritalLabel_;
  std::shared_ptr<ui::Label> cityLabel_;
  std::shared_ptr<ui::Label> ageLabel_;
  std::shared_ptr<ui::Label> educationLabel_;
  std::shared_ptr<ui::Label> hoseLabel_;
  std::shared_ptr<ui::Label> carLabel_;
};
