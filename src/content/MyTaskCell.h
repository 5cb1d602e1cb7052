#pragma once

#include <memory>
#include <string>

#include "content/MyTeskModel.h"
#include "platform/ui/views/CollectionViewCell.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// A card of the task and welfare grids: background, round picture, name, reward and the state.
class MyTaskCell : public ui::CollectionViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "Cell";
  static constexpr double kHeight = 136.5;

  MyTaskCell(ui::Rect frame, const std::string& reuseIdentifier);

  // A card of the task page, its background telling the state.
  void buildModel(const MyTeskModel& model);
  // A card of the welfare list: the same texts on the one background.
  void buildMyTaskCellModel(const MyTeskModel& model);

  // The state line of a record; the background a task card takes for it.
  static std::string progressTextOf(const MyTeskModel& model);
  static std::string taskBackgroundOf(const MyTeskModel& model);

  const std::shared_ptr<ui::ImageView>& backImg() const { return backImg_; }
  const std::shared_ptr<ui::ImageView>& mainImg() const { return mainImg_; }
  const std::shared_ptr<ui::Label>& typeTitle() const { return typeTitle_; }
  const std::shared_ptr<ui::Label>& money() const { return money_; }
  const std::shared_ptr<ui::Label>& progressTime() const { return progressTime_; }
  const std::string& backgroundName() const { return backgroundName_; }

  void layoutSubviews() override;

 private:
  void fill(const MyTeskModel& model, const std::string& background);

  std::shared_ptr<ui::ImageView> backImg_;
  std::shared_ptr<ui::ImageView> mainImg_;
  std::shared_ptr<ui::Label> typeTitle_;
  std::shared_ptr<ui::Label> money_;
  std::shared_ptr<ui::Label> progressTime_;
  std::string backgroundName_;
};
