#pragma once

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

// The white card of a news row: the title, a thin rule and a bottom band with a short line and an
// arrow at its right. The picture and the right-hand label stay empty in the news list.
class ActiveBackView : public ui::View {
 public:
  static constexpr double kBandHeight = 30;

  static std::shared_ptr<ActiveBackView> create(ui::Rect frame = {});
  explicit ActiveBackView(ui::Rect frame = {});

  const std::shared_ptr<ui::Label>& longLabel() const { return longLabel_; }
  const std::shared_ptr<ui::View>& lineView() const { return lineView_; }
  const std::shared_ptr<ui::Label>& shortLabel() const { return shortLabel_; }
  const std::shared_ptr<ui::ImageView>& arrowImg() const { return arrowImg_; }
  const std::shared_ptr<ui::ImageView>& imgView() const { return imgView_; }
  const std::shared_ptr<ui::Label>& rigLabel() const { return rigLabel_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> longLabel_;
  std::shared_ptr<ui::View> lineView_;
  std::shared_ptr<ui::Label> shortLabel_;
  std::shared_ptr<ui::ImageView> arrowImg_;
  std::shared_ptr<ui::ImageView> imgView_;
  std::shared_ptr<ui::Label> rigLabel_;
};
