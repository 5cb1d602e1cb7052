#pragma once

#include <memory>
#include <string>

#include "platform/ui/views/Label.h"
#include "platform/ui/views/TableViewCell.h"

// The row of every record list: the title and the date on the first line; a caption and an amount,
// maybe a second caption and amount, and the status on the second. The row holds no model: its list
// writes the texts (and the first amount's colour) into the labels, and the row lays them out at every
// layout, the amounts after the width of the first caption.
class LookAllRecordCell : public ui::TableViewCell {
 public:
  static constexpr double kRowHeight = 60;

  LookAllRecordCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // A row of `identifier` to reuse, or a new one.
  static std::shared_ptr<LookAllRecordCell> cellWithTableView(const std::shared_ptr<ui::TableView>& tableView,
                                                              const std::string& identifier);

  const std::shared_ptr<ui::Label>& titleName() const { return titleName_; }
  const std::shared_ptr<ui::Label>& titleName111() const { return titleName111_; }
  const std::shared_ptr<ui::Label>& investTime() const { return investTime_; }
  const std::shared_ptr<ui::Label>& category() const { return category_; }
  const std::shared_ptr<ui::Label>& invest() const { return invest_; }
  const std::shared_ptr<ui::Label>& account() const { return account_; }
  const std::shared_ptr<ui::Label>& invest1() const { return invest1_; }
  const std::shared_ptr<ui::Label>& account1() const { return account1_; }

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleName_;
  std::shared_ptr<ui::Label> titleName111_;
  std::shared_ptr<ui::Label> investTime_;
  std::shared_ptr<ui::Label> category_;
  std::shared_ptr<ui::Label> invest_;
  std::shared_ptr<ui::Label> account_;
  std::shared_ptr<ui::Label> invest1_;
  std::shared_ptr<ui::Label> account1_;
};
