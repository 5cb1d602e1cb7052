#pragma once

#include <memory>
#include <string>

#include "content/BottomView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// A row for one activity: its picture with a caption and a heart button laid over it, and the bar of
// places and start time under it. The owner fills the picture, the bar's texts and the time picture.
class HotTopicCell : public ui::TableViewCell {
 public:
  static constexpr double kPictureHeight = 125;
  static constexpr double kBarHeight = 30;
  static constexpr const char* kCaption = "活动优惠介绍";

  HotTopicCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  const std::shared_ptr<ui::ImageView>& activePic() const { return activePic_; }
  const std::shared_ptr<ui::Label>& cheapActive() const { return cheapActive_; }
  const std::shared_ptr<ui::Button>& attentionNum() const { return attentionNum_; }
  const std::shared_ptr<BottomView>& bottomView() const { return bottomView_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> activePic_;
  std::shared_ptr<ui::Label> cheapActive_;
  std::shared_ptr<ui::Button> attentionNum_;
  std::shared_ptr<BottomView> bottomView_;
};
