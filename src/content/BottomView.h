#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// The bar under an activity's picture: a lead text coloured by position, the places left ("剩余名额:",
// a number and "人") and, in its right third, a time picture with the start time.
class BottomView : public ui::View {
 public:
  static constexpr const char* kPlacesText = "剩余名额:";
  static constexpr const char* kPersonText = "人";

  static std::shared_ptr<BottomView> create(ui::Rect frame = {});
  explicit BottomView(ui::Rect frame = {});

  const std::string& num() const { return num_; }
  void setNum(const std::string& num);

  const std::shared_ptr<ui::Label>& leftText() const { return leftText_; }
  const std::shared_ptr<ui::Label>& TwoText() const { return TwoText_; }
  const std::shared_ptr<ui::Label>& numText() const { return numText_; }
  const std::shared_ptr<ui::Label>& person() const { return person_; }
  const std::shared_ptr<ui::ImageView>& timeImg() const { return timeImg_; }
  const std::shared_ptr<ui::Label>& startTime() const { return startTime_; }

  void layoutSubviews() override;

 private:
  std::string num_;
  std::shared_ptr<ui::Label> leftText_;
  std::shared_ptr<ui::Label> TwoText_;
  std::shared_ptr<ui::Label> numText_;
  std::shared_ptr<ui::Label> person_;
  std::shared_ptr<ui::ImageView> timeImg_;
  std::shared_ptr<ui::Label> startTime_;
};
