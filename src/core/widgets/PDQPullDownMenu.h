#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/graphics/Color.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Layer.h"
#include "platform/ui/views/TableView.h"
#include "platform/ui/views/View.h"

class PDQPullDownMenu;

class PDQPullDownMenuDelegate {
 public:
  virtual ~PDQPullDownMenuDelegate() = default;
  // After a row was chosen and the list began to fold away.
  virtual void PullDownMenuDidSelectRowAtColumnRow(const std::shared_ptr<PDQPullDownMenu>& menu, int column,
                                                   int row) = 0;
};

// Adds `animation` to the layer under `keyPath` as its key, then leaves the layer's own value at that
// key path at `value`, so the layer keeps the animation's end state once the animation is gone.
namespace CALayerPDQAddAnimationAndValue {
void addAnimationAndValueForKeyPath(ui::Layer& layer, ui::LayerAnimation animation, double value,
                                    const std::string& keyPath);
}

// A bar as wide as the screen and 64 points high that stands in for a navigation bar on record screens:
// each column shows the title of its chosen row beside a small arrow; a tap on a column drops that
// column's rows below the bar over a dimmed screen, and a tap on a row makes it the column's title and
// tells the delegate. Titles and arrows are white, so hosts give the bar a dark background. While the
// list is open, it and the dimming view sit in the bar's superview.
class PDQPullDownMenu : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  using Columns = std::vector<std::vector<std::string>>;

  static constexpr double kHeight = 64;
  static constexpr double kRowHeight = 36;
  // Longer columns scroll inside a list of this many rows.
  static constexpr int kMaxVisibleRows = 6;

  // Row `addSelect` of every column becomes that column's first title (a column without that row
  // starts with an empty title); `selectedColor` marks the chosen row in the list.
  static std::shared_ptr<PDQPullDownMenu> initWithArraySelectedColorAddSelect(Columns array,
                                                                              const ui::Color& selectedColor,
                                                                              int addSelect);
  // A plain bar without columns.
  static std::shared_ptr<PDQPullDownMenu> create(ui::Rect frame = {});
  explicit PDQPullDownMenu(ui::Rect frame = {});

  std::shared_ptr<PDQPullDownMenuDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<PDQPullDownMenuDelegate> delegate) { delegate_ = std::move(delegate); }

  const ui::Color& menuColor() const { return menuColor_; }
  const Columns& array() const { return array_; }
  int numOfMenu() const { return numOfMenu_; }
  // One title and one arrow per column.
  const std::vector<std::shared_ptr<ui::Label>>& titles() const { return titles_; }
  const std::vector<std::shared_ptr<ui::View>>& indicators() const { return indicators_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<ui::View>& backGroundView() const { return backGroundView_; }
  // -1 until the first tap.
  int currentSelectedMenudIndex() const { return currentSelectedMenudIndex_; }
  bool isShow() const { return show_; }

  // The list of the current column.
  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

 private:
  using Complete = std::function<void()>;

  void setUpWithArray(Columns array, const ui::Color& selectedColor, int addSelect);
  std::shared_ptr<PDQPullDownMenu> self();
  double columnWidth() const;
  // The measured width within the column less its margin.
  double titleWidthFor(ui::Size measured) const;
  bool isColumn(int column) const { return column >= 0 && column < numOfMenu_; }

  void tapMenu(ui::TapGestureRecognizer& paramSender);
  void tapBackGround(ui::TapGestureRecognizer& paramSender);

  std::shared_ptr<ui::Label> creatTextLayerWithNSStringWithColorAndPosition(const std::string& string,
                                                                            const ui::Color& color,
                                                                            ui::Point point);
  std::shared_ptr<ui::View> creatIndicatorWithColorAndPosition(const ui::Color& color, ui::Point point);
  std::shared_ptr<ui::View> creatSeparatorLineWithColorAndPosition(const ui::Color& color, ui::Point point);
  std::shared_ptr<ui::TableView> creatTableViewAtPosition(ui::Point point);
  ui::Size calculateTitleSizeWithString(const std::string& string) const;
  void confiMenuWithSelectRow(int row);

  void animateIndicatorForwardComplete(const std::shared_ptr<ui::View>& indicator, bool forward,
                                       const Complete& complete);
  void animateTitleShowComplete(const std::shared_ptr<ui::Label>& title, bool show, const Complete& complete);
  void animateBackGroundViewShowComplete(const std::shared_ptr<ui::View>& view, bool show,
                                         const Complete& complete);
  void animateTableViewShowComplete(const std::shared_ptr<ui::TableView>& tableView, bool show,
                                    const Complete& complete);
  // The four steps start one after the other without waiting for each other's animations; `complete`
  // runs as soon as they have started.
  void animateIdicatorBackgroundTableViewTitleForwardComplecte(
      const std::shared_ptr<ui::View>& indicator, const std::shared_ptr<ui::View>& background,
      const std::shared_ptr<ui::TableView>& tableView, const std::shared_ptr<ui::Label>& title, bool forward,
      const Complete& complete);
  // The sequence for one column.
  void animateColumn(int column, bool forward, const Complete& complete);

  ui::Color menuColor_ = ui::Color::whiteColor();
  Columns array_;
  int numOfMenu_ = 0;
  std::vector<std::shared_ptr<ui::Label>> titles_;
  std::vector<std::shared_ptr<ui::View>> indicators_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::View> backGroundView_;
  int currentSelectedMenudIndex_ = -1;
  bool show_ = false;
  std::weak_ptr<PDQPullDownMenuDelegate> delegate_;
};
