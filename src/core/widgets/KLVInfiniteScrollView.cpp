/*
 * Shows a strip of pictures that pages round without an end, by repeating the list many times in
 * one long scroll view and starting in the middle. Only the cells in sight exist; cells that leave
 * are kept and filled again for other pages. A timer moves the strip on by a page, and stops while
 * a finger drags it or it is outside a window. The scroll offset is the one record of the current
 * page: titles, taps and delegate calls all work out their index from it or set it. Lists need the
 * views made in setUp, so create the strip through its factory functions.
 */
#include "core/widgets/KLVInfiniteScrollView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/focus/KeyboardFocus.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace {

// Offsets are sums of fractional page lengths on most screens; a page boundary must not read as the
// page before it.
constexpr double kBoundarySlack = 1e-6;

const ui::Color kGold = ui::Color::rgb255(194, 168, 100);
const ui::Color kGrey = ui::Color::rgb255(191, 189, 188);

// The match is on lower-case prefixes; any other text is looked up as a named image.
bool isRemoteAddress(const std::string& text) {
  return text.starts_with("http://") || text.starts_with("https://");
}

}  // namespace

// KLVInfiniteScrollViewTitleView

std::shared_ptr<KLVInfiniteScrollViewTitleView> KLVInfiniteScrollViewTitleView::create(ui::Rect frame) {
  return std::make_shared<KLVInfiniteScrollViewTitleView>(frame);
}

KLVInfiniteScrollViewTitleView::KLVInfiniteScrollViewTitleView(ui::Rect frame) : View(frame) {
  setBackgroundColor(std::nullopt);
  // Only a caption over the pages: taps and drags go through to them.
  setUserInteractionEnabled(false);
  titleLabel_ = ui::Label::create();
  titleLabel_->setFont(ui::Font::systemFontOfSize(14));
  titleLabel_->setTextColor(ui::Color::blackColor());
  addSubview(titleLabel_);
}

void KLVInfiniteScrollViewTitleView::layoutSubviews() {
  const double margin = 10;
  // A band narrower than the two margins, under 20 points, gets a label of width 0 instead of a
  // negative one.
  titleLabel_->setFrame(ui::Rect(margin, 0, std::max(0.0, bounds().width() - 2 * margin), bounds().height()));
}

// KLVInfiniteScrollViewCell

std::shared_ptr<KLVInfiniteScrollViewCell> KLVInfiniteScrollViewCell::create(ui::Rect frame) {
  return std::make_shared<KLVInfiniteScrollViewCell>(frame);
}

KLVInfiniteScrollViewCell::KLVInfiniteScrollViewCell(ui::Rect frame) : View(frame) {
  // Called for its effect: it creates contentView_, which the next line uses directly.
  contentView();
  contentView_->addSubview(imageView());
}

const std::shared_ptr<ui::View>& KLVInfiniteScrollViewCell::contentView() {
  if (!contentView_) {
    contentView_ = ui::View::create(bounds());
    addSubview(contentView_);
  }
  return contentView_;
}

const std::shared_ptr<ui::ImageView>& KLVInfiniteScrollViewCell::imageView() {
  if (!imageView_) {
    imageView_ = ui::ImageView::create(bounds());
    imageView_->setClipsToBounds(true);
    imageView_->setContentMode(pageContentMode_);
  }
  return imageView_;
}

void KLVInfiniteScrollViewCell::setPageContentMode(ui::ContentMode mode) {
  pageContentMode_ = mode;
  imageView()->setContentMode(mode);
}

void KLVInfiniteScrollViewCell::setupWithImageNamePlaceholderImage(const std::string& name,
                                                                   std::shared_ptr<ui::Image> placeholder) {
  // A reused cell may still wait for another page's picture.
  ui::ImageViewWebCache::cancelCurrentImageLoad(*imageView());
  auto image = ui::Image::namedIfExists(name);
  imageView()->setImage(image ? image : placeholder);
}

void KLVInfiniteScrollViewCell::setupWithUrlStringPlaceholderImage(const std::string& address,
                                                                   std::shared_ptr<ui::Image> placeholder) {
  ui::ImageViewWebCache::setImageWithURL(imageView(), address, std::move(placeholder));
}

void KLVInfiniteScrollViewCell::setupWithImagePlaceholderImage(std::shared_ptr<ui::Image> image,
                                                               std::shared_ptr<ui::Image> placeholder) {
  // Without this, a download begun for the cell's former page could arrive later and replace this
  // image.
  ui::ImageViewWebCache::cancelCurrentImageLoad(*imageView());
  imageView()->setImage(image ? image : placeholder);
}

void KLVInfiniteScrollViewCell::layoutSubviews() {
  // The content view goes first, because the image view takes its size from the content view's new
  // bounds.
  contentView()->setFrame(bounds());
  imageView()->setFrame(contentView_->bounds());
}

// KLVInfiniteScrollView

std::shared_ptr<KLVInfiniteScrollView> KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArray(
    ui::Rect frame, std::weak_ptr<KLVInfiniteScrollViewDelegate> delegate, std::vector<Item> imagesArray) {
  auto view = initWithFrame(frame);
  view->setDelegate(std::move(delegate));
  view->setImagesArray(std::move(imagesArray));
  return view;
}

std::shared_ptr<KLVInfiniteScrollView>
KLVInfiniteScrollView::infiniteScrollViewWithFrameDelegateImagesArrayPlageHolderImage(
    ui::Rect frame, std::weak_ptr<KLVInfiniteScrollViewDelegate> delegate, std::vector<Item> imagesArray,
    std::shared_ptr<ui::Image> placeholderImage) {
  auto view =
      infiniteScrollViewWithFrameDelegateImagesArray(frame, std::move(delegate), std::move(imagesArray));
  view->setPlaceholderImage(std::move(placeholderImage));
  return view;
}

// Setup is a second step because it hands out shared pointers to the strip, which do not exist yet
// while the constructor runs.
std::shared_ptr<KLVInfiniteScrollView> KLVInfiniteScrollView::initWithFrame(ui::Rect frame) {
  auto view = std::make_shared<KLVInfiniteScrollView>(frame);
  view->setUp();
  return view;
}

KLVInfiniteScrollView::KLVInfiniteScrollView(ui::Rect frame) : View(frame) {}

KLVInfiniteScrollView::~KLVInfiniteScrollView() = default;

void KLVInfiniteScrollView::setUp() {
  auto self = sharedFromThisAs<KLVInfiniteScrollView>();

  flowLayout_.itemSize = frame().size;
  flowLayout_.minimumLineSpacing = 0;
  flowLayout_.scrollDirection = scrollDirection_;
  collectionView_ = ui::ScrollView::create(bounds());
  collectionView_->setPagingEnabled(true);
  collectionView_->setShowsHorizontalScrollIndicator(false);
  collectionView_->setShowsVerticalScrollIndicator(false);
  collectionView_->setBackgroundColor(ui::Color::clearColor());
  collectionView_->setDelegate(self);
  auto tap = ui::TapGestureRecognizer::create();
  tap->addTarget(self, &KLVInfiniteScrollView::didSelectItem);
  collectionView_->addGestureRecognizer(tap);
  addSubview(collectionView_);

  // Placed from the strip's own height, so the band stays inside the strip wherever the strip stands.
  titleView_ = KLVInfiniteScrollViewTitleView::create(
      ui::Rect(0, bounds().height() - KLVInfiniteScrollViewTitleView::kHeight, bounds().width(),
               KLVInfiniteScrollViewTitleView::kHeight));
  addSubview(titleView_);

  // Sized from the screen, not from the strip, as the home page lays it out.
  const ui::Size screen = ui::Screen::main().bounds().size;
  const double w = screen.width;
  // On a screen of 320 by 568 the bar is 26 points high, the image inset is 320 * 0.046875 = 15
  // and the title inset 6 + 15 = 21.
  totalFundButton_ = ui::Button::create(ui::Rect(0, 0, w, screen.height * 26 / 568));
  totalFundButton_->setBackgroundColor(ui::Color::colorWithRedGreenBlueAlpha(0.96, 0.94, 0.93, 1));
  totalFundButton_->setImageForState(ui::Image::named("dollar"), ui::ControlState::normal);
  totalFundButton_->setImageEdgeInsets({0, w * 0.046875, 0, 0});
  totalFundButton_->titleLabel()->setFont(ui::Font::systemFontOfSize(13));
  totalFundButton_->setTitleEdgeInsets({0, w * 0.01875 + w * 0.046875, 0, 0});
  totalFundButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
  addSubview(totalFundButton_);

  setBackgroundColor(ui::Color::whiteColor());
}

void KLVInfiniteScrollView::setImagesArray(std::vector<Item> items) {
  imagesArray_ = std::move(items);
  setList(imagesArray_.size());
}

void KLVInfiniteScrollView::setTitleArray(std::vector<std::string> titles) {
  titleArray_ = std::move(titles);
  setList(titleArray_.size());
}

// Both list setters end here, so the list set last decides the item count. The content size is
// updated before the cells, and every visible cell is filled again because its picture may have
// changed.
void KLVInfiniteScrollView::setList(std::size_t count) {
  itemCount_ = static_cast<int>(count);
  // There are kRepeat rounds of the list on each side of the middle, so page kRepeat * itemCount_
  // shows the first item and leaves room to scroll both ways.
  totalItemsCount_ = 2 * kRepeat * itemCount_;
  updateContentSize();
  layoutCells(true);
  if (count < 2) {
    collectionView_->setScrollEnabled(false);
  } else {
    collectionView_->setScrollEnabled(true);
    // Setting the flag to its own value restarts the timer, so the new list gets a full interval
    // before its first advance.
    setAutoScrollToNextPage(autoScrollToNextPage_);
  }
}

void KLVInfiniteScrollView::setScrollDirection(int direction) {
  scrollDirection_ = direction;
  flowLayout_.scrollDirection = direction;
  updateContentSize();
  layoutCells(true);
}

void KLVInfiniteScrollView::setReverseDirection(bool reverse) {
  reverseDirection_ = reverse;
  resetTimer();
  if (autoScrollToNextPage_) setupTimer();
}

void KLVInfiniteScrollView::setAutoScrollToNextPage(bool autoScroll) {
  autoScrollToNextPage_ = autoScroll;
  resetTimer();
  if (autoScrollToNextPage_) setupTimer();
}

void KLVInfiniteScrollView::setScrollTimeInterval(double seconds) {
  scrollTimeInterval_ = seconds;
  resetTimer();
  if (autoScrollToNextPage_) setupTimer();
}

void KLVInfiniteScrollView::setupTimer() {
  resetTimer();
  // Set after resetTimer, which clears it, and before the return below, so that a strip still
  // outside a window remembers to start its timer in didMoveToWindow.
  timerWanted_ = true;
  // A repeating timer without an interval would never let the loop go on.
  if (!isInWindow() || scrollTimeInterval_ <= 0) return;
  // The timer holds the strip weakly; a shared pointer here would keep the strip alive for as long
  // as the timer repeats.
  auto weak = std::weak_ptr<View>(weak_from_this());
  timer_ = base::RunLoop::main().schedule(scrollTimeInterval_, true, [weak] {
    if (auto self = std::static_pointer_cast<KLVInfiniteScrollView>(weak.lock())) self->scrollToNextPage();
  });
}

void KLVInfiniteScrollView::resetTimer() {
  timer_.invalidate();
  timerWanted_ = false;
}

void KLVInfiniteScrollView::scrollToNextPage() {
  // Under the keyboard's focus the total would change as it is read.
  if (totalItemsCount_ == 0 || ui::KeyboardFocus::shared().isWithin(*this)) return;
  auto weak = std::weak_ptr<View>(weak_from_this());
  // The move runs in a later turn of the main loop. The strip may be gone or its list emptied by
  // then, hence the weak pointer and the second check in advance.
  base::RunLoop::main().post([weak] {
    if (auto self = std::static_pointer_cast<KLVInfiniteScrollView>(weak.lock())) self->advance();
  });
}

void KLVInfiniteScrollView::advance() {
  const double s = pageLength();
  if (s <= 0 || totalItemsCount_ == 0) return;
  // The offset of the first item's middle copy. Twice this is the whole content length: with 3
  // items of 320 points it is 960 * kRepeat, and a forward step that reaches 1920 * kRepeat jumps
  // back to 960 * kRepeat. The jump is not animated, as it would otherwise sweep across half the
  // content.
  const double middle = s * itemCount_ * kRepeat;
  const double o = offsetAlong();
  double target;
  bool animated = true;
  if (!reverseDirection_) {
    target = o + s;
    if (target >= middle * 2) {
      target = middle;
      animated = false;
    }
  } else {
    target = o - s;
    if (target < 0) {
      target = middle;
      animated = false;
    }
  }
  // The slack lifts a quotient such as 2.9999999 to page 3 where a bare floor would give 2. The
  // clamp keeps the result a valid page number.
  const int item =
      std::clamp(static_cast<int>(std::floor(target / s + kBoundarySlack)), 0, totalItemsCount_ - 1);
  collectionView_->setContentOffsetAnimated(offsetForItem(item), animated);
}

double KLVInfiniteScrollView::pageLength() const {
  const ui::Size item = flowLayout_.itemSize;
  return (flowLayout_.scrollDirection == 1 ? item.height : item.width) + flowLayout_.minimumLineSpacing;
}

double KLVInfiniteScrollView::offsetAlong() const {
  const ui::Point o = collectionView_->contentOffset();
  return flowLayout_.scrollDirection == 1 ? o.y : o.x;
}

ui::Rect KLVInfiniteScrollView::frameForItem(int item) const {
  const ui::Size size = flowLayout_.itemSize;
  const double along = item * pageLength();
  return flowLayout_.scrollDirection == 1 ? ui::Rect(0, along, size.width, size.height)
                                          : ui::Rect(along, 0, size.width, size.height);
}

// Centres the page in the visible area, then keeps the offset within the scrollable range; the
// offset across the scroll direction is left as it is. For page 5, with pages and visible width
// both 320, that is 1760 - 160 = 1600.
ui::Point KLVInfiniteScrollView::offsetForItem(int item) const {
  const ui::Rect frame = frameForItem(item);
  const ui::Size visible = collectionView_->bounds().size;
  const ui::Point lo = collectionView_->minimumContentOffset();
  const ui::Point hi = collectionView_->maximumContentOffset();
  if (flowLayout_.scrollDirection == 1)
    return {collectionView_->contentOffset().x, std::clamp(frame.midY() - visible.height / 2, lo.y, hi.y)};
  return {std::clamp(frame.midX() - visible.width / 2, lo.x, hi.x), collectionView_->contentOffset().y};
}

void KLVInfiniteScrollView::updateContentSize() {
  const ui::Size item = flowLayout_.itemSize;
  const double length = totalItemsCount_ * pageLength();
  collectionView_->setContentSize(flowLayout_.scrollDirection == 1 ? ui::Size{item.width, length}
                                                                   : ui::Size{length, item.height});
}

int KLVInfiniteScrollView::currentPageIndex() const {
  const double s = pageLength();
  if (itemCount_ == 0 || s <= 0) return 0;
  // With 3 items and pages of 320, offset 2240 is page 7 and so item 7 % 3 = 1. A page counts as
  // current until the next one's start is reached, so 2400, halfway on, still gives 1. An offset
  // pulled below zero counts as item 0.
  const auto page = static_cast<long>(std::floor(offsetAlong() / s + kBoundarySlack));
  return page < 0 ? 0 : static_cast<int>(page % itemCount_);
}

void KLVInfiniteScrollView::updateTitles() {
  if (itemCount_ == 0) return;
  const auto index = static_cast<std::size_t>(currentPageIndex());
  // The two title lists are separate: this one feeds the caption over the pages, the next one the
  // button. Where a list is too short for the index, the old title stays.
  if (index < titlesArray_.size()) titleView_->setTitle(titlesArray_[index]);
  if (index < titleArray_.size()) buttonSetTitle(titleArray_[index]);
}

ui::AttributedString KLVInfiniteScrollView::totalsTitle(const std::string& title) {
  ui::AttributedString text(title);
  // Gold covers the whole text first, and grey is then laid over the parts found below.
  text.addColor(kGold, ui::Range{0, text.length()});
  auto greyFirst = [&](const std::string& part) {
    const auto at = title.find(part);
    if (at == std::string::npos) return;
    // find counts bytes while the range counts UTF-16 units, so the text before the match is
    // converted. In "累计100元" the last character starts at byte 9 but at unit 5.
    text.addColor(kGrey, ui::Range{ui::utf16Length(title.substr(0, at)), ui::utf16Length(part)});
  };
  greyFirst("元");
  const std::string income = "为客户累计赚取的收益";
  // One phrase is greyed: the income one if the title has it, else the investment one. A title
  // with neither keeps its gold there.
  greyFirst(title.find(income) != std::string::npos ? income : "累计交易成功投资金额");
  return text;
}

void KLVInfiniteScrollView::buttonSetTitle(const std::string& title) {
  totalFundButton_->setAttributedTitleForState(totalsTitle(title), ui::ControlState::normal);
}

void KLVInfiniteScrollView::scrollToPageAtIndexAnimation(int index, bool animated) {
  if (index < 0 || index >= itemCount_) return;
  // Aims at the copy in the middle rounds, wherever the strip stands now. The titles and the
  // delegate follow at once, without waiting for an animation; scrollViewDidEndScrollingAnimation
  // sets the titles again at its end.
  collectionView_->setContentOffsetAnimated(offsetForItem(index + kRepeat * itemCount_), animated);
  updateTitles();
  if (auto d = delegate()) {
    auto self = sharedFromThisAs<KLVInfiniteScrollView>();
    d->infiniteScrollViewDidScrollToIndex(self, index);
  }
}

void KLVInfiniteScrollView::layoutSubviews() {
  // The page size comes first: the content size, the middle offset and the cell frames are all
  // worked out from it.
  flowLayout_.itemSize = frame().size;
  collectionView_->setFrame(bounds());
  updateContentSize();
  updateTitles();
  if (!imagesArray_.empty() || !titleArray_.empty()) {
    // Each layout pass puts the strip back on the first item, since the middle is a whole number
    // of rounds from the start.
    const double middle = pageLength() * itemCount_ * kRepeat;
    collectionView_->setContentOffset(flowLayout_.scrollDirection == 1 ? ui::Point{0, middle}
                                                                       : ui::Point{middle, 0});
  }
  layoutCells(true);
}

void KLVInfiniteScrollView::layoutCells(bool refill) {
  if (!collectionView_) return;
  const double s = pageLength();
  int first = 0;
  // Last below first is an empty range: with no items or no page length, all cells are taken off
  // and none are added.
  int last = -1;
  if (s > 0 && totalItemsCount_ > 0) {
    const double o = offsetAlong();
    const ui::Size visible = collectionView_->bounds().size;
    const double extent = flowLayout_.scrollDirection == 1 ? visible.height : visible.width;
    // With pages of 320 and a visible width of 320, offset 480 gives pages 1 to 2. At offset 640
    // both come to 2, and the slack keeps a rounding error from adding a neighbour that is not in
    // sight.
    first = std::max(0, static_cast<int>(std::floor(o / s + kBoundarySlack)));
    last = std::min(totalItemsCount_ - 1, static_cast<int>(std::ceil((o + extent) / s - kBoundarySlack)) - 1);
  }
  // Cells out of range are put aside first, so that the loop after this can use them before it
  // makes new ones.
  for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
    if (it->first >= first && it->first <= last) {
      ++it;
      continue;
    }
    it->second->removeFromSuperview();
    reusableCells_.push_back(std::move(it->second));
    it = visibleCells_.erase(it);
  }
  for (int item = first; item <= last; ++item) {
    auto found = visibleCells_.find(item);
    if (found != visibleCells_.end()) {
      found->second->setFrame(frameForItem(item));
      // Scrolling passes false, so a cell that stays in sight only has its frame set and does not
      // load its picture again at every step.
      if (refill) configureCell(*found->second, item);
      continue;
    }
    std::shared_ptr<KLVInfiniteScrollViewCell> cell;
    if (!reusableCells_.empty()) {
      cell = std::move(reusableCells_.back());
      reusableCells_.pop_back();
      cell->setFrame(frameForItem(item));
    } else {
      cell = KLVInfiniteScrollViewCell::create(frameForItem(item));
      ++cellsMade_;
    }
    configureCell(*cell, item);
    collectionView_->addSubview(cell);
    visibleCells_.emplace(item, std::move(cell));
  }
}

void KLVInfiniteScrollView::configureCell(KLVInfiniteScrollViewCell& cell, int item) {
  cell.setPageContentMode(pageViewContentMode_);
  if (imagesArray_.empty()) return;
  // Page numbers run over all the rounds, so the remainder picks the picture: page 7 of 3 pictures
  // shows number 1.
  const Item& entry = imagesArray_[static_cast<std::size_t>(item) % imagesArray_.size()];
  if (const auto* text = std::get_if<std::string>(&entry)) {
    if (isRemoteAddress(*text)) {
      cell.setupWithUrlStringPlaceholderImage(*text, placeholderImage_);
    } else {
      cell.setupWithImageNamePlaceholderImage(*text, placeholderImage_);
    }
  } else {
    cell.setupWithImagePlaceholderImage(std::get<std::shared_ptr<ui::Image>>(entry), placeholderImage_);
  }
}

void KLVInfiniteScrollView::didSelectItem() {
  if (totalItemsCount_ == 0) return;
  auto self = sharedFromThisAs<KLVInfiniteScrollView>();
  // Taken from the scroll offset, not from the point tapped, and read once so that delegate and
  // block get the same index whatever the delegate does to the strip.
  const int index = currentPageIndex();
  if (auto d = delegate()) d->infiniteScrollViewDidSelectItemAtIndex(self, index);
  if (scrollViewDidSelectBlock_) scrollViewDidSelectBlock_(*self, index);
}

void KLVInfiniteScrollView::willMoveToSuperview(ui::View* newSuperview) {
  // A strip taken off its parent is done with: the home page replaces it by a new one.
  if (!newSuperview) resetTimer();
}

void KLVInfiniteScrollView::willMoveToWindow(ui::Window* newWindow) {
  // Only the timer stops here; timerWanted_ stays set, so didMoveToWindow starts it again. Leaving
  // the parent clears both through resetTimer.
  if (!newWindow) timer_.invalidate();
}

void KLVInfiniteScrollView::didMoveToWindow() {
  if (timerWanted_ && isInWindow() && !timer_.isValid()) setupTimer();
}

void KLVInfiniteScrollView::scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView == collectionView_) layoutCells(false);
}

void KLVInfiniteScrollView::scrollViewWillBeginDragging(const std::shared_ptr<ui::ScrollView>& scrollView) {
  // Keeps the strip from moving on under the finger. The timer starts again when the finger lifts,
  // with a full interval, even if the strip is still slowing down.
  if (scrollView == collectionView_ && autoScrollToNextPage_) resetTimer();
}

void KLVInfiniteScrollView::scrollViewDidEndDraggingWillDecelerate(
    const std::shared_ptr<ui::ScrollView>& scrollView, bool decelerate) {
  (void)decelerate;
  if (scrollView == collectionView_ && autoScrollToNextPage_) setupTimer();
}

void KLVInfiniteScrollView::scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView != collectionView_) return;
  updateTitles();
  if (auto d = delegate()) {
    auto self = sharedFromThisAs<KLVInfiniteScrollView>();
    // The delegate hears of a page here, once a drag has slowed to rest, and from
    // scrollToPageAtIndexAnimation. The end of an animated move only sets the titles, so the
    // timer's advances are not reported.
    d->infiniteScrollViewDidScrollToIndex(self, currentPageIndex());
  }
}

void KLVInfiniteScrollView::scrollViewDidEndScrollingAnimation(
    const std::shared_ptr<ui::ScrollView>& scrollView) {
  if (scrollView == collectionView_) updateTitles();
}
