/*
 * Builds a bar of column titles and drives the one drop-down table that its columns share. Set-up
 * lays out a title and an arrow per column and prepares the table and the dimming view, which join
 * the bar's superview once a column is opened. A tap stores the column in
 * currentSelectedMenudIndex_ before the table reloads, because the data source methods read that
 * index to pick their rows. Opening and folding both go through animateColumn, and the callbacks
 * given to it record the outcome in show_. The handlers that end a fold read show_ to decide
 * whether the table and the dimming view may leave the superview.
 */
#include "core/widgets/PDQPullDownMenu.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/ui/graphics/BezierPath.h"
#include "platform/ui/graphics/GraphicsContext.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/TextMeasure.h"

namespace CALayerPDQAddAnimationAndValue {

void addAnimationAndValueForKeyPath(ui::Layer& layer, ui::LayerAnimation animation, double value,
                                    const std::string& keyPath) {
  layer.addAnimationForKey(std::move(animation), keyPath);
  layer.setValueForKeyPath(value, keyPath);
}

}  // namespace CALayerPDQAddAnimationAndValue

namespace {

constexpr double kTitleFontSize = 18;
// Titles are measured as if they could be 280 wide, so a longer text wraps and is measured taller
// before its width is cut to the column.
constexpr double kMeasureWidth = 280;
// Runs from the title's right edge to the arrow's centre, not to its edge: with an arrow 8 wide, 4
// points stay clear between them.
constexpr double kArrowGap = 8;
constexpr double kTurnDuration = 0.25;
constexpr double kDropDuration = 0.2;
constexpr const char* kRotation = "transform.rotation";
constexpr const char* kCellIdentifier = "cell";

// The platform's shape layer, as a view: a path in the view's own coordinates, filled and stroked. Its
// bounds are set to the path's stroked extent, so the shape is centred on the view's centre.
class ShapeView : public ui::View {
 public:
  ShapeView(ui::BezierPath path, std::optional<ui::Color> fill, std::optional<ui::Color> stroke)
      : path_(std::move(path)), fill_(fill), stroke_(stroke) {
    // Shapes take no touches of their own; the bar's single recognizer handles taps for the whole
    // bar.
    setUserInteractionEnabled(false);
    setOpaque(false);
  }

  void setFillColor(std::optional<ui::Color> fill) { fill_ = fill; }

  // The fill goes first so that the stroke, half of which lies inside the path, is not covered by
  // it.
  void drawRect(const ui::Rect&) const override {
    if (fill_) {
      ui::GraphicsContext::setFillColor(*fill_);
      path_.fill();
    }
    if (stroke_) {
      ui::GraphicsContext::setStrokeColor(*stroke_);
      path_.stroke();
    }
  }

 private:
  ui::BezierPath path_;
  std::optional<ui::Color> fill_;
  std::optional<ui::Color> stroke_;
};

// The extent of a polyline stroked at `width` with butt caps and mitred joins (miter limit 10), as the
// platform's stroked copy of a path measures it.
ui::Rect strokedBounds(const std::vector<ui::Point>& points, bool closed, double width) {
  constexpr double kMiterLimit = 10;
  const double half = width / 2;
  const std::size_t n = points.size();
  // The box starts inside out, so the first point taken sets all four sides. An empty list would
  // leave it that way, so at least one point is required.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto take = [&](ui::Point p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  };
  // Two equal points give a zero direction instead of a division by zero; the offsets taken for it
  // then fall on the point itself.
  auto unit = [](ui::Point a, ui::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    return len > 0 ? ui::Point{dx / len, dy / len} : ui::Point{0, 0};
  };
  for (std::size_t i = 0; i < n; ++i) {
    const ui::Point p = points[i];
    // In a closed shape the neighbours wrap round, so point 0 has the last point before it. The
    // ends of an open line lack one neighbour, and the zero direction used for it adds just the
    // point itself.
    const bool hasIn = closed || i > 0, hasOut = closed || i + 1 < n;
    const ui::Point in = hasIn ? unit(points[(i + n - 1) % n], p) : ui::Point{};
    const ui::Point out = hasOut ? unit(p, points[(i + 1) % n]) : ui::Point{};
    // Both sides of each segment end at this point.
    for (ui::Point d : {in, out}) {
      take({p.x - d.y * half, p.y + d.x * half});
      take({p.x + d.y * half, p.y - d.x * half});
    }
    // An open end has no join, and a butt cap does not reach past the point. The separator from
    // (160, 0) to (160, 20) at width 1 thus measures x 159.5 to 160.5 and y 0 to 20.
    if (!hasIn || !hasOut) continue;
    // The miter tip lies on the outer bisector at half / sin(half the angle between the segments).
    const double cosTurn = std::clamp(-(in.x * out.x + in.y * out.y), -1.0, 1.0);
    // Half-angle formula: sin(a/2) = sqrt((1 - cos a) / 2). At the arrow's tip (4, 5) the cosine
    // is about 0.22, so sinHalf is about 0.62 and the miter reaches 0.5 / 0.62, about 0.8, which
    // puts the lower edge of the box near y = 5.8.
    const double sinHalf = std::sqrt((1 - cosTurn) / 2);
    // A line doubling back on itself gives 0 and has no tip; a corner too sharp for the limit is
    // bevelled, and the side points already taken cover it.
    if (sinHalf <= 0 || 1 / sinHalf > kMiterLimit) continue;
    // This vector points into the corner, so the tip is found by going against it. It is zero
    // where the line runs straight on, and there the side points suffice.
    ui::Point bisector{out.x - in.x, out.y - in.y};
    const double len = std::hypot(bisector.x, bisector.y);
    if (len <= 0) continue;
    const double reach = half / sinHalf;
    take({p.x - bisector.x / len * reach, p.y - bisector.y / len * reach});
  }
  return ui::Rect(x0, y0, x1 - x0, y1 - y0);
}

// Needs at least one point, as the path starts at the first. The coordinates in `points` fix only
// the form; `position` decides where the shape ends up.
std::shared_ptr<ShapeView> makeShape(const std::vector<ui::Point>& points, bool closed,
                                     std::optional<ui::Color> fill, std::optional<ui::Color> stroke,
                                     ui::Point position) {
  ui::BezierPath path;
  path.moveToPoint(points.front());
  for (std::size_t i = 1; i < points.size(); ++i) path.addLineToPoint(points[i]);
  if (closed) path.closePath();
  path.setLineWidth(1);
  auto shape = std::make_shared<ShapeView>(path, fill, stroke);
  // The width passed here must match the path's line width, or the box would not fit the drawn
  // stroke. The box keeps the path's own origin, such as x = 159.5 for the separator, so the path
  // needs no shifting.
  shape->setBounds(strokedBounds(points, closed, 1));
  shape->setCenter(position);
  return shape;
}

}  // namespace

std::shared_ptr<PDQPullDownMenu> PDQPullDownMenu::create(ui::Rect frame) {
  return std::make_shared<PDQPullDownMenu>(frame);
}

PDQPullDownMenu::PDQPullDownMenu(ui::Rect frame) : ui::View(frame) {}

// Set-up is a separate step after creation because it calls self(), which works only once a shared
// pointer owns the menu; the constructor could not do it.
std::shared_ptr<PDQPullDownMenu> PDQPullDownMenu::initWithArraySelectedColorAddSelect(
    Columns array, const ui::Color& selectedColor, int addSelect) {
  auto menu = create();
  menu->setUpWithArray(std::move(array), selectedColor, addSelect);
  return menu;
}

std::shared_ptr<PDQPullDownMenu> PDQPullDownMenu::self() {
  return sharedFromThisAs<PDQPullDownMenu>();
}

// Expects a fresh menu: titles, arrows and recognizers are added to what is there, not replaced.
void PDQPullDownMenu::setUpWithArray(Columns array, const ui::Color& selectedColor, int addSelect) {
  const double width = ui::Screen::main().bounds().width();
  setFrame(ui::Rect(0, 0, width, kHeight));
  menuColor_ = ui::Color::whiteColor();
  array_ = std::move(array);
  // Must be set, like the frame, before the loop: titles are sized from the bar's width divided by
  // this count, and a count of 0 would leave them no width.
  numOfMenu_ = static_cast<int>(array_.size());

  const double y = kHeight / 2 + 10;
  for (int i = 0; i < numOfMenu_; ++i) {
    const auto& rows = array_[static_cast<std::size_t>(i)];
    const bool hasRow = addSelect >= 0 && addSelect < static_cast<int>(rows.size());
    const std::string text = hasRow ? rows[static_cast<std::size_t>(addSelect)] : std::string();
    // The middle of column i. On a bar 375 wide with 3 columns the step is 62.5, giving 62.5,
    // 187.5 and 312.5; the separators below fall at 125 and 250.
    const ui::Point position{width / (2.0 * numOfMenu_) * (2 * i + 1), y};
    auto title = creatTextLayerWithNSStringWithColorAndPosition(text, menuColor_, position);
    addSubview(title);
    titles_.push_back(title);

    auto indicator = creatIndicatorWithColorAndPosition(
        menuColor_, {position.x + title->bounds().width() / 2 + kArrowGap, y});
    addSubview(indicator);
    indicators_.push_back(indicator);

    // Separators stand between columns, so the last column gets none.
    if (i != numOfMenu_ - 1) {
      addSubview(creatSeparatorLineWithColorAndPosition(ui::Color::rgb255(239, 239, 243),
                                                        {width / numOfMenu_ * (i + 1), kHeight / 2}));
    }
  }

  tableView_ = creatTableViewAtPosition({0, frame().y() + frame().height()});
  // The tint carries the selection colour: the cell method reads it back from the table for the
  // chosen row.
  tableView_->setTintColor(selectedColor);
  tableView_->setDataSource(self());
  tableView_->setDelegate(self());

  setBackgroundColor(ui::Color::whiteColor());
  auto tapOnBar = std::make_shared<ui::TapGestureRecognizer>();
  tapOnBar->addTarget(self(), &PDQPullDownMenu::tapMenu);
  addGestureRecognizer(tapOnBar);

  backGroundView_ = ui::View::create(ui::Screen::main().bounds());
  // Starts fully transparent, so the first opening has something to fade in from.
  backGroundView_->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0));
  backGroundView_->setOpaque(false);
  auto tapOnBackground = std::make_shared<ui::TapGestureRecognizer>();
  tapOnBackground->addTarget(self(), &PDQPullDownMenu::tapBackGround);
  backGroundView_->addGestureRecognizer(tapOnBackground);

  currentSelectedMenudIndex_ = -1;
  show_ = false;
}

// Gives 0 for a bar without columns, which tapMenu takes as nothing to open.
double PDQPullDownMenu::columnWidth() const {
  return numOfMenu_ > 0 ? bounds().width() / numOfMenu_ : 0;
}

// The margin is 25 in all: in a column 125 wide a text measured at 140 gets 100, while one
// measured at 60 keeps its 60.
double PDQPullDownMenu::titleWidthFor(ui::Size measured) const {
  // A column narrower than its margin gives its title no width rather than a negative one.
  return std::max(0.0, std::min(measured.width, columnWidth() - 25));
}

// MARK: taps

void PDQPullDownMenu::tapMenu(ui::TapGestureRecognizer& paramSender) {
  const double columnW = columnWidth();
  // A bar without columns or without width has nothing to open.
  if (columnW <= 0) return;
  const ui::Point touch = paramSender.locationInView(this);
  // The clamp catches a touch on the very edge: x = 375 over columns 125 wide gives 3, which
  // becomes 2, the last column.
  const int tapIndex = std::clamp(static_cast<int>(touch.x / columnW), 0, numOfMenu_ - 1);

  // The columns share one table, so at most one arrow may point up; the others are brought back to
  // rotation 0 here.
  for (int i = 0; i < numOfMenu_; ++i) {
    if (i == tapIndex) continue;
    animateIndicatorForwardComplete(indicators_[static_cast<std::size_t>(i)], false, {});
    animateTitleShowComplete(titles_[static_cast<std::size_t>(i)], false, {});
  }

  // Only a second tap on the open column folds the list. A tap on another column while the list is
  // open does not fold it first: the index changes, the rows reload and the table drops again from
  // zero height.
  if (tapIndex == currentSelectedMenudIndex_ && show_) {
    animateColumn(tapIndex, false, [this, tapIndex] {
      currentSelectedMenudIndex_ = tapIndex;
      show_ = false;
    });
  } else {
    currentSelectedMenudIndex_ = tapIndex;
    tableView_->reloadData();
    animateColumn(tapIndex, true, [this] { show_ = true; });
  }
}

void PDQPullDownMenu::tapBackGround(ui::TapGestureRecognizer&) {
  // The index is -1 until a column has been tapped, and animateColumn would use it unchecked to
  // index the vectors.
  if (!isColumn(currentSelectedMenudIndex_)) return;
  animateColumn(currentSelectedMenudIndex_, false, [this] { show_ = false; });
}

// MARK: the list

int PDQPullDownMenu::tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>&, int) {
  if (!isColumn(currentSelectedMenudIndex_)) return 0;
  return static_cast<int>(array_[static_cast<std::size_t>(currentSelectedMenudIndex_)].size());
}

std::shared_ptr<ui::TableViewCell> PDQPullDownMenu::tableViewCellForRowAtIndexPath(
    const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) {
  auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCellStyle::defaultStyle, kCellIdentifier);
    cell->textLabel()->setFont(ui::Font::systemFontOfSize(kTitleFontSize));
  }
  // A reused cell may still carry the checkmark and colour of the row it showed before, so both
  // are reset before the row is judged.
  cell->textLabel()->setTextColor(ui::Color::grayColor());
  cell->setAccessoryType(ui::TableViewCellAccessoryType::none);
  if (!isColumn(currentSelectedMenudIndex_)) return cell;
  const auto column = static_cast<std::size_t>(currentSelectedMenudIndex_);
  const auto& rows = array_[column];
  const std::string text = indexPath.row >= 0 && indexPath.row < static_cast<int>(rows.size())
                               ? rows[static_cast<std::size_t>(indexPath.row)]
                               : std::string();
  cell->textLabel()->setText(text);
  // The chosen row is recognised by its text, not by a stored row number. With rows A, B, A and
  // the title A, rows 0 and 2 are both marked.
  if (text == titles_[column]->text()) {
    cell->setAccessoryType(ui::TableViewCellAccessoryType::checkmark);
    cell->textLabel()->setTextColor(tableView->tintColor());
  }
  return cell;
}

void PDQPullDownMenu::tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>&,
                                                       const ui::IndexPath& indexPath) {
  const int column = currentSelectedMenudIndex_;
  if (!isColumn(column)) return;
  const int rows = static_cast<int>(array_[static_cast<std::size_t>(column)].size());
  if (indexPath.row < 0 || indexPath.row >= rows) return;
  // Keeps the menu alive through the delegate call, in which the host may let go of it.
  auto protector = self();
  // Comes before the delegate call, so a delegate that reads titles() finds the new text.
  confiMenuWithSelectRow(indexPath.row);
  if (auto delegate = delegate_.lock())
    delegate->PullDownMenuDidSelectRowAtColumnRow(protector, column, indexPath.row);
}

// Relies on the caller having checked both the current column and `row`; neither is checked here.
void PDQPullDownMenu::confiMenuWithSelectRow(int row) {
  const auto column = static_cast<std::size_t>(currentSelectedMenudIndex_);
  auto title = titles_[column];
  // The text must change before the animation starts, because the title step measures the label's
  // current text to resize it.
  title->setText(array_[column][static_cast<std::size_t>(row)]);
  animateColumn(currentSelectedMenudIndex_, false, [this] { show_ = false; });
  auto indicator = indicators_[column];
  // Done last, as it needs the title's new width: a title centred at 62.5 and 40 wide puts the
  // arrow at 62.5 + 20 + 8 = 90.5.
  indicator->setCenter({title->center().x + title->bounds().width() / 2 + kArrowGap, indicator->center().y});
}

// MARK: parts of the bar

std::shared_ptr<ui::Label> PDQPullDownMenu::creatTextLayerWithNSStringWithColorAndPosition(
    const std::string& string, const ui::Color& color, ui::Point point) {
  const ui::Size size = calculateTitleSizeWithString(string);
  auto layer = ui::Label::create();
  layer->setText(string);
  layer->setFont(ui::Font::systemFontOfSize(kTitleFontSize));
  layer->setTextAlignment(ui::TextAlignment::center);
  layer->setTextColor(color);
  // A text layer wraps at its width and clips what does not fit.
  layer->setNumberOfLines(0);
  layer->setLineBreakMode(ui::LineBreakMode::wordWrapping);
  layer->setUserInteractionEnabled(false);
  layer->setBounds(ui::Rect(0, 0, titleWidthFor(size), size.height));
  layer->setCenter(point);
  return layer;
}

std::shared_ptr<ui::View> PDQPullDownMenu::creatIndicatorWithColorAndPosition(const ui::Color& color,
                                                                              ui::Point point) {
  // Pointing down; it turns to point up while its column's list is open.
  return makeShape({{0, 0}, {8, 0}, {4, 5}}, true, color, std::nullopt, point);
}

std::shared_ptr<ui::View> PDQPullDownMenu::creatSeparatorLineWithColorAndPosition(const ui::Color& color,
                                                                                  ui::Point point) {
  return makeShape({{160, 0}, {160, 20}}, false, std::nullopt, color, point);
}

std::shared_ptr<ui::TableView> PDQPullDownMenu::creatTableViewAtPosition(ui::Point point) {
  // Zero height keeps the list folded until the opening animation gives it its rows' height.
  auto tableView = ui::TableView::create(ui::Rect(point.x, point.y, frame().width(), 0));
  tableView->setRowHeight(kRowHeight);
  return tableView;
}

// Font, line count and wrapping must stay the same as those set on the title label, or the
// measured size would not suit the text it shows.
ui::Size PDQPullDownMenu::calculateTitleSizeWithString(const std::string& string) const {
  ui::TextStyle style;
  style.text = ui::AttributedString(string);
  style.font = ui::Font::systemFontOfSize(kTitleFontSize);
  style.numberOfLines = 0;
  style.lineBreakMode = ui::LineBreakMode::wordWrapping;
  style.width = kMeasureWidth;
  return ui::TextMeasure::measure(style);
}

// MARK: animation

void PDQPullDownMenu::animateIndicatorForwardComplete(const std::shared_ptr<ui::View>& indicator,
                                                      bool forward, const Complete& complete) {
  ui::LayerAnimation turn;
  turn.keyPath = kRotation;
  turn.values = forward ? std::vector<double>{0, M_PI} : std::vector<double>{M_PI, 0};
  turn.duration = kTurnDuration;
  // Read before `turn` is moved into the call below, which may leave its values empty.
  const double end = turn.values.back();
  CALayerPDQAddAnimationAndValue::addAnimationAndValueForKeyPath(indicator->layer(), std::move(turn), end,
                                                                 kRotation);
  // Arrows are stored as plain views; only the shape type has a fill colour to set.
  if (auto shape = std::dynamic_pointer_cast<ShapeView>(indicator))
    shape->setFillColor(ui::Color::whiteColor());
  if (complete) complete();
}

// The direction is ignored: opening and folding both just fit the label to its current text, which
// matters after a row has replaced the title.
void PDQPullDownMenu::animateTitleShowComplete(const std::shared_ptr<ui::Label>& title, bool,
                                               const Complete& complete) {
  title->setTextColor(ui::Color::whiteColor());
  const ui::Size size = calculateTitleSizeWithString(title->text());
  title->setBounds(ui::Rect(0, 0, titleWidthFor(size), size.height));
  if (complete) complete();
}

void PDQPullDownMenu::animateBackGroundViewShowComplete(const std::shared_ptr<ui::View>& view, bool show,
                                                        const Complete& complete) {
  if (show) {
    if (auto host = superview()) {
      // Order sets the stacking: the dimming view covers the screen, so the bar is added again
      // after it to stay on top and take taps. The table follows in the next step and lands above
      // both.
      host->addSubview(view);
      host->addSubview(shared_from_this());
    }
    ui::View::animate(kDropDuration,
                      [&] { view->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0.3)); });
  } else {
    // The end handler holds weak pointers because it runs after the call has returned; a pending
    // fold therefore keeps neither the view nor the menu alive.
    ui::View::animate(
        kDropDuration, [&] { view->setBackgroundColor(ui::Color::colorWithWhiteAlpha(0, 0)); },
        [weakView = std::weak_ptr<ui::View>(view), weakSelf = std::weak_ptr<PDQPullDownMenu>(self())](bool) {
          auto view = weakView.lock();
          auto menu = weakSelf.lock();
          // A list opened again before this fold ended keeps its dimming.
          if (view && !(menu && menu->show_)) view->removeFromSuperview();
        });
  }
  if (complete) complete();
}

void PDQPullDownMenu::animateTableViewShowComplete(const std::shared_ptr<ui::TableView>& tableView, bool show,
                                                   const Complete& complete) {
  if (show) {
    // Placed afresh at each opening, so the list follows the bar if its frame has changed, and
    // grows from nothing even when another column was open.
    tableView->setFrame(ui::Rect(0, frame().y() + frame().height(), frame().width(), 0));
    if (auto host = superview()) host->addSubview(tableView);
    const int rows = tableViewNumberOfRowsInSection(tableView, 0);
    // Four rows give 36 * 4 = 144 points; ten rows are held to 36 * 6 = 216 and scroll. An empty
    // column gives 0.
    const double height = kRowHeight * std::min(rows, kMaxVisibleRows);
    ui::View::animate(kDropDuration, [&] {
      ui::Rect f = tableView->frame();
      f.size.height = height;
      tableView->setFrame(f);
    });
  } else {
    ui::View::animate(
        kDropDuration,
        [&] {
          ui::Rect f = tableView->frame();
          f.size.height = 0;
          tableView->setFrame(f);
        },
        [weakTable = std::weak_ptr<ui::TableView>(tableView),
         weakSelf = std::weak_ptr<PDQPullDownMenu>(self())](bool) {
          auto table = weakTable.lock();
          auto menu = weakSelf.lock();
          // A list opened again before this fold ended stays.
          if (table && !(menu && menu->show_)) table->removeFromSuperview();
        });
  }
  if (complete) complete();
}

void PDQPullDownMenu::animateIdicatorBackgroundTableViewTitleForwardComplecte(
    const std::shared_ptr<ui::View>& indicator, const std::shared_ptr<ui::View>& background,
    const std::shared_ptr<ui::TableView>& tableView, const std::shared_ptr<ui::Label>& title, bool forward,
    const Complete& complete) {
  // The nested callbacks capture by reference, which works because each step runs its callback
  // before it returns. A step that kept the callback until its animation ended would use
  // references to locals that are gone.
  animateIndicatorForwardComplete(indicator, forward, [&] {
    animateTitleShowComplete(title, forward, [&] {
      animateBackGroundViewShowComplete(background, forward,
                                        [&] { animateTableViewShowComplete(tableView, forward, {}); });
    });
  });
  // Reached after all four steps have started, so show_ changes before the caller's tap handling
  // ends and callbacks that capture a plain `this` do not outlive the call.
  if (complete) complete();
}

// `column` must be valid, as it indexes both vectors unchecked; callers clamp it or test it with
// isColumn.
void PDQPullDownMenu::animateColumn(int column, bool forward, const Complete& complete) {
  const auto i = static_cast<std::size_t>(column);
  animateIdicatorBackgroundTableViewTitleForwardComplecte(indicators_[i], backGroundView_, tableView_,
                                                          titles_[i], forward, complete);
}
