/*
 * Declares a table screen of sample claims and the cell that draws one of them. The controller
 * answers the table's questions about sections, rows, heights, bands and cells, and the table
 * calls these methods as it lays itself out and scrolls. The cell owns its labels, badges and
 * gauge through shared pointers, and takes its text from setModel() and its geometry from
 * layoutSubviews().
 */
#pragma once

#include <memory>
#include <string>

#include "core/widgets/IdentifyView.h"
#include "core/widgets/ProgressView.h"
#include "platform/ui/controllers/TableViewController.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/SegmentedControl.h"
#include "platform/ui/views/TableViewCell.h"

// A claim drawn in the look of the product list, with the built-in sample values every row shows:
// title, minimum purchase, the discount-rate badge, the return, the transfer amount, the gauge and the
// two badges.
class TransferListCell : public ui::TableViewCell {
 public:
  // Cells are reused only among those registered or asked for under this same text.
  static constexpr const char* kReuseIdentifier = "CELLID1";

  // The identifier given here is the one the table later looks the cell up by.
  TransferListCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);

  // Writes the sample values.
  void setModel();
  // Layout can run many times in a cell's life, for instance after a change of size.
  void layoutSubviews() override;

  // These getters return a reference to the cell's own pointer; copy it to keep the view beyond
  // the cell's life.
  const std::shared_ptr<ui::Label>& titleL() const { return titleL_; }
  const std::shared_ptr<ui::Label>& minMoneyL() const { return minMoneyL_; }
  const std::shared_ptr<ui::Label>& rateL() const { return rateL_; }
  const std::shared_ptr<ui::Label>& limitTimeL() const { return limitTimeL_; }
  const std::shared_ptr<ui::SegmentedControl>& sexSegmented() const { return sexSegmented_; }
  // Unlike the getters above, these three are not const, so they cannot be called on a const cell.
  const std::shared_ptr<IdentifyView>& leftImg();
  const std::shared_ptr<IdentifyView>& rightImg();
  const std::shared_ptr<ProgressView>& progressView();

 private:
  std::shared_ptr<ui::Label> titleL_;
  std::shared_ptr<ui::Label> minMoneyL_;
  std::shared_ptr<ui::Label> rateL_;
  // The two caption labels, the stamp and the two lines have no getter, so only the cell itself
  // can reach them.
  std::shared_ptr<ui::Label> rateTitleL_;
  std::shared_ptr<ui::Label> limitTimeL_;
  std::shared_ptr<ui::Label> limitTimeTitleL_;
  std::shared_ptr<ui::ImageView> stampImg_;
  std::shared_ptr<ui::View> topLine_;
  std::shared_ptr<ui::View> bottomLine_;
  std::shared_ptr<IdentifyView> leftImg_;
  std::shared_ptr<IdentifyView> rightImg_;
  std::shared_ptr<ProgressView> progressView_;
  std::shared_ptr<ui::SegmentedControl> sexSegmented_;
};

// A sample list of ten claims in the product list's look; it loads nothing and a row opens nothing.
class TransferListVCtr : public ui::TableViewController {
 public:
  // Section numbers run from 0 to 9.
  static constexpr int kSections = 10;
  // The heights are doubles, the type the table's height methods return.
  static constexpr double kRowHeight = 127;
  static constexpr double kSectionBand = 15;
  static constexpr double kFooterHeight = 48;

  void viewDidLoad() override;

  int numberOfSectionsInTableView(const std::shared_ptr<ui::TableView>& tableView) override;
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  double tableViewHeightForRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                          const ui::IndexPath& indexPath) override;
  double tableViewHeightForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForHeaderInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  double tableViewHeightForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                           int section) override;
  std::shared_ptr<ui::View> tableViewViewForFooterInSection(const std::shared_ptr<ui::TableView>& tableView,
                                                            int section) override;
  // Called repeatedly while the list moves, so work done here affects how smoothly it scrolls.
  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;
};
