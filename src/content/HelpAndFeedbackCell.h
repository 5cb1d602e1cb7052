#pragma once

#include <array>
#include <limits>
#include <memory>
#include <string>

#include "content/HelpAndFeedbackModel.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// A help category's tile: a coloured bar, the category's icon and name on a large button, and up to
// four of its topics on small buttons in a two-by-two grid. The grey cell shows through the 1-point
// gaps between the white buttons as grid lines.
class HelpAndFeedbackCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "cellID";
  static constexpr double kHeight = 81;
  static constexpr int kTopicCount = 4;
  // A longer topic title is cut to this many characters and "...".
  static constexpr int kTitleLength = 6;
  // The bar and icon images by the tile's position; later tiles take them again from the first.
  static constexpr std::array<const char*, 5> kBarImages{"Blue", "red", "yellow", "green", "violet"};
  static constexpr std::array<const char*, 5> kIconImages{"user", "borrowmoney", "money", "insurance",
                                                          "member"};

  HelpAndFeedbackCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // The tag of a topic button whose topic has no usable id: below every category's, so it opens nothing.
  static constexpr int kNoTopicTag = std::numeric_limits<int>::min();

  // Fills the tile of section `section`: the large button's tag is -(section + 1), each topic button's
  // tag its topic's id; topic buttons without a topic are hidden.
  void setCategory(const HelpAndFeedbackModel& category, int section);
  static std::string shownTitle(const std::string& title);

  const std::shared_ptr<ui::ImageView>& colorView() const { return colorView_; }
  const std::shared_ptr<ui::Button>& mainBtn() const { return mainBtn_; }
  const std::shared_ptr<ui::ImageView>& iconImg() const { return iconImg_; }
  const std::shared_ptr<ui::Label>& iconName() const { return iconName_; }
  const std::shared_ptr<ui::Button>& firstText() const { return topics_[0]; }
  const std::shared_ptr<ui::Button>& secondText() const { return topics_[1]; }
  const std::shared_ptr<ui::Button>& thirdText() const { return topics_[2]; }
  const std::shared_ptr<ui::Button>& fouthText() const { return topics_[3]; }
  const std::array<std::shared_ptr<ui::Button>, kTopicCount>& topicButtons() const { return topics_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> colorView_;
  std::shared_ptr<ui::Button> mainBtn_;
  std::shared_ptr<ui::ImageView> iconImg_;
  std::shared_ptr<ui::Label> iconName_;
  std::array<std::shared_ptr<ui::Button>, kTopicCount> topics_;
};
