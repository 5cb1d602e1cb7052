#pragma once

#include <memory>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class TheTransferDetailModel;

// The picture header of the older transfer detail: a banner with the annual rate in large white figures
// and a coloured strip with the next repayment date.
class TheTransfer : public ui::View {
 public:
  static std::shared_ptr<TheTransfer> create();
  TheTransfer();

  void setModel(const TheTransferDetailModel& model);
  void layoutSubviews() override;

  const std::shared_ptr<ui::ImageView>& iamge() const { return iamge_; }
  const std::shared_ptr<ui::Label>& label1() const { return label1_; }
  const std::shared_ptr<ui::Label>& label2() const { return label2_; }

 private:
  std::shared_ptr<ui::ImageView> iamge_;
  std::shared_ptr<ui::Label> label1_;
  std::shared_ptr<ui::Label> label2_;
};
