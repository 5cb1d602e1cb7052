#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/views/IndexPath.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableViewCell.h"

namespace ui {

class TableView;

enum class TableViewStyle { plain, grouped };
enum class TableViewCellSeparatorStyle { none, singleLine, singleLineEtched };
enum class TableViewScrollPosition { none, top, middle, bottom };
enum class TableViewRowAnimation { fade, right, left, top, bottom, none, middle, automatic };

// A height the delegate leaves to the table: the row height, or the standard section header and footer
// heights when the section has a header or footer (a title or a view), else nothing.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(const std::shared_ptr<TableView>& tableView) {
    (void)tableView;
    return 1;
  }
  virtual int tableViewNumberOfRowsInSection(const std::shared_ptr<TableView>& tableView, int section) = 0;
  virtual std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) = 0;
  virtual std::optional<std::string> tableViewTitleForHeaderInSection(
      const std::shared_ptr<TableView>& tableView, int section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  virtual std::optional<std::string> tableViewTitleForFooterInSection(
      const std::shared_ptr<TableView>& tableView, int section) {
    (void)tableView;
    (void)section;
    return std::nullopt;
  }
  // A row is editable (shows its editing style, can be swiped) only when this says so.
  virtual bool tableViewCanEditRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                              const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return false;
  }
  // The user confirmed the delete of an editable row; the data source removes it and tells the table
  // (deleteRowsAtIndexPathsWithRowAnimation).
  virtual void tableViewCommitEditingStyleForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                            TableViewCellEditingStyle style,
                                                            const IndexPath& indexPath) {
    (void)tableView;
    (void)style;
    (void)indexPath;
  }
};

class TableViewDelegate : public virtual ScrollViewDelegate {
 public:
  virtual double tableViewHeightForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                  const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return kTableViewAutomaticDimension;
  }
  virtual double tableViewHeightForHeaderInSection(const std::shared_ptr<TableView>& tableView, int section) {
    (void)tableView;
    (void)section;
    return kTableViewAutomaticDimension;
  }
  virtual double tableViewHeightForFooterInSection(const std::shared_ptr<TableView>& tableView, int section) {
    (void)tableView;
    (void)section;
    return kTableViewAutomaticDimension;
  }
  virtual std::shared_ptr<View> tableViewViewForHeaderInSection(const std::shared_ptr<TableView>& tableView,
                                                                int section) {
    (void)tableView;
    (void)section;
    return nullptr;
  }
  virtual std::shared_ptr<View> tableViewViewForFooterInSection(const std::shared_ptr<TableView>& tableView,
                                                                int section) {
    (void)tableView;
    (void)section;
    return nullptr;
  }
  // Null refuses the selection; another index path selects that row instead.
  virtual std::optional<IndexPath> tableViewWillSelectRowAtIndexPath(
      const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
    (void)tableView;
    return indexPath;
  }
  virtual void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  virtual void tableViewDidDeselectRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                  const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
  virtual bool tableViewShouldHighlightRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                      const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return true;
  }
  virtual void tableViewWillDisplayCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                         const std::shared_ptr<TableViewCell>& cell,
                                                         const IndexPath& indexPath) {
    (void)tableView;
    (void)cell;
    (void)indexPath;
  }
  virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(const std::shared_ptr<TableView>& tableView,
                                                              const std::shared_ptr<TableViewCell>& cell,
                                                              const IndexPath& indexPath) {
    (void)tableView;
    (void)cell;
    (void)indexPath;
  }
  // Asked only for editable rows.
  virtual TableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(
      const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return TableViewCellEditingStyle::deleteStyle;
  }
  virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(
      const std::shared_ptr<TableView>& tableView, const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
    return "删除";
  }
  virtual void tableViewAccessoryButtonTappedForRowWithIndexPath(const std::shared_ptr<TableView>& tableView,
                                                                 const IndexPath& indexPath) {
    (void)tableView;
    (void)indexPath;
  }
};

// Rows in sections, laid out top to bottom under the table header view. Only the rows that intersect
// the visible bounds have cells; a cell that scrolls out goes to the reuse pool of its identifier (a
// cell without one is dropped), and dequeuing takes from that pool before making a new cell. In the
// plain style a section's header stays pinned at the top while its section is on screen.
//
// Editing: while the table is editing, each editable row shows the delete control of its editing style,
// or, with multiple selection during editing, a selection circle, and taps select rows only when
// selection during editing is allowed. Entering or leaving editing clears the selection. Out of editing,
// a leftward swipe on an editable row of the delete style (as a tap on its delete control in editing)
// shows the confirmation button the delegate names; tapping it asks the data source to commit the
// delete, and any other touch of the table hides it. Deleting rows checks the data source's new counts:
// a mismatch is logged as an error and the table reloads whole instead of showing wrong rows.
class TableView : public ScrollView {
 public:
  using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;

  static std::shared_ptr<TableView> create(Rect frame = {}, TableViewStyle style = TableViewStyle::plain);
  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::plain);

  TableViewStyle style() const { return style_; }
  void setDataSource(std::weak_ptr<TableViewDataSource> d);
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(std::weak_ptr<TableViewDelegate> d);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double h);
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double h);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double h);
  double estimatedRowHeight() const { return estimatedRowHeight_; }
  void setEstimatedRowHeight(double h) { estimatedRowHeight_ = h; }
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle s);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(const Color& c);
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(const EdgeInsets& e);
  const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
  void setTableHeaderView(std::shared_ptr<View> view);
  const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
  void setTableFooterView(std::shared_ptr<View> view);
  // Behind the rows, filling the visible bounds.
  const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
  void setBackgroundView(std::shared_ptr<View> view);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool a) { allowsSelection_ = a; }
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool a) { allowsMultipleSelection_ = a; }
  bool isEditing() const { return editing_; }
  void setEditing(bool editing) { setEditingAnimated(editing, false); }
  void setEditingAnimated(bool editing, bool animated);
  bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool a) { allowsSelectionDuringEditing_ = a; }
  bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
  void setAllowsMultipleSelectionDuringEditing(bool a);
  // The row showing its delete confirmation, if any.
  std::optional<IndexPath> indexPathShowingDeleteConfirmation() const { return swiped_; }
  // What a leftward swipe on the row does; false when the row cannot be deleted that way.
  bool showDeleteConfirmationForRowAtIndexPath(const IndexPath& indexPath);
  void hideDeleteConfirmation();
  TableViewCellEditingStyle editingStyleForRowAtIndexPath(const IndexPath& indexPath);

  // How long a deleted row takes to fade out.
  static constexpr double kRowAnimationDuration = 0.3;
  // Finger travel along the row that makes a swipe.
  static constexpr double kSwipeDistance = 30;
  // Finger travel past which a touch no longer selects its row.
  static constexpr double kTapSlop = 10;

  // Cell classes by reuse identifier.
  void registerCellFactoryForCellReuseIdentifier(CellFactory factory, const std::string& identifier);
  template <class Cell>
  void registerClassForCellReuseIdentifier(const std::string& identifier) {
    registerCellFactoryForCellReuseIdentifier(
        [](const std::string& id) { return std::make_shared<Cell>(TableViewCellStyle::defaultStyle, id); },
        identifier);
  }
  // A cell from the pool, or null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  // A cell from the pool, or a new one of the registered class; null (and an error logged) when the
  // identifier was never registered.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier,
                                                                               const IndexPath& indexPath);

  // Asks the data source and delegate again for everything; the visible cells are replaced at the next
  // layout.
  void reloadData();
  void reloadRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                              TableViewRowAnimation a);
  void reloadSectionsWithRowAnimation(const std::vector<int>& sections, TableViewRowAnimation a);
  void insertRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                              TableViewRowAnimation a);
  void deleteRowsAtIndexPathsWithRowAnimation(const std::vector<IndexPath>& indexPaths,
                                              TableViewRowAnimation a);
  void insertSectionsWithRowAnimation(const std::vector<int>& sections, TableViewRowAnimation a);
  void deleteSectionsWithRowAnimation(const std::vector<int>& sections, TableViewRowAnimation a);
  // Heights are asked again at the end of the updates; the cells stay.
  void beginUpdates();
  void endUpdates();

  int numberOfSections();
  int numberOfRowsInSection(int section);
  // A table has sized its content only once it has loaded its rows, so counting them asks its data
  // source nothing new.
  bool hasContentRows() override;
  Rect rectForSection(int section);
  Rect rectForRowAtIndexPath(const IndexPath& indexPath);
  Rect rectForHeaderInSection(int section);
  Rect rectForFooterInSection(int section);
  std::optional<IndexPath> indexPathForRowAtPoint(Point point);
  std::optional<IndexPath> indexPathForCell(const TableViewCell* cell);
  std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);

  // Visible rows only; each lays the table out first.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();
  std::shared_ptr<View> headerViewForSection(int section);
  std::shared_ptr<View> footerViewForSection(int section);

  // In code: no delegate calls.
  void selectRowAtIndexPathAnimatedScrollPosition(std::optional<IndexPath> indexPath, bool animated,
                                                  TableViewScrollPosition position);
  void deselectRowAtIndexPathAnimated(const IndexPath& indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const;
  // In index path order.
  std::vector<IndexPath> indexPathsForSelectedRows() const;
  void scrollToRowAtIndexPathAtScrollPositionAnimated(const IndexPath& indexPath,
                                                      TableViewScrollPosition position, bool animated);
  // A user's tap on the row: will-select, the selection, did-select, as a finger would.
  void selectRowByUser(const IndexPath& indexPath);

  // Cells in the reuse pools, for tests.
  std::size_t reusableCellCount() const;

  bool groupsAccessibilityElements() const override { return true; }
  void layoutSubviews() override;
  void touchesBeganWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesEndedWithEvent(const TouchSet& touches, const Event* event) override;
  void touchesCancelledWithEvent(const TouchSet& touches, const Event* event) override;

 protected:
  void contentOffsetDidChange() override;

 private:
  struct Section {
    double top = 0;
    double headerHeight = 0;
    std::vector<double> rowOffsets;  // row tops from the first row's top, one more than rows
    double footerHeight = 0;
    int rows() const { return static_cast<int>(rowOffsets.size()) - 1; }
    double rowsTop() const { return top + headerHeight; }
    double rowsBottom() const { return rowsTop() + rowOffsets.back(); }
    double bottom() const { return rowsBottom() + footerHeight; }
  };

  std::shared_ptr<TableView> self();
  bool isValid(const IndexPath& ip) const;
  void ensureLoaded();
  void loadGeometry();
  void computeHeights();
  void discardVisibleCells();
  void enqueue(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell);
  std::shared_ptr<View> headerView(int section);
  std::shared_ptr<View> footerView(int section);
  double stickyHeaderHeightAt(double y) const;
  void layoutHeaders(const Rect& visible);
  void layoutCells(const Rect& visible);
  void configureCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell);
  bool selectsMultiple() const {
    return editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
  }
  void clearSelection();
  void commitDelete(const IndexPath& ip);
  // Gives up partial updates that the data source does not match: logs why and reloads everything.
  void failUpdate(const std::string& why);
  // What every partial update needs: a table shown before, a data source, and as many sections as
  // before. Null when there is nothing to update partially (the update became a reload or a layout).
  std::shared_ptr<TableViewDataSource> dataSourceForUpdate(const std::string& what);
  void fadeOut(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell,
               TableViewRowAnimation animation);
  void forgetSectionViews(int section);

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  double rowHeight_ = 44;
  double sectionHeaderHeight_;
  double sectionFooterHeight_;
  double estimatedRowHeight_ = 0;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::singleLine;
  Color separatorColor_ = Color::rgb255(200, 199, 204);
  EdgeInsets separatorInset_{0, 15, 0, 0};
  std::shared_ptr<View> tableHeaderView_;
  std::shared_ptr<View> tableFooterView_;
  std::shared_ptr<View> backgroundView_;
  bool allowsSelection_ = true;
  bool allowsMultipleSelection_ = false;
  bool editing_ = false;
  bool allowsSelectionDuringEditing_ = false;
  bool allowsMultipleSelectionDuringEditing_ = false;
  std::optional<IndexPath> swiped_;
  // A touch that only hid the delete confirmation does nothing else.
  bool touchHidConfirmation_ = false;
  // The touched row may be selected by this touch (selection allowed, highlighting not refused).
  bool touchSelects_ = false;
  int updateDepth_ = 0;

  bool loaded_ = false;
  std::vector<Section> sections_;
  std::map<int, std::shared_ptr<View>> headerViews_;  // asked of the delegate once per load
  std::map<int, std::shared_ptr<View>> footerViews_;
  std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> pool_;
  std::map<std::string, CellFactory> factories_;
  std::set<IndexPath> selected_;
  std::optional<IndexPath> touched_;
};

}  // namespace ui
