#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/RunLoop.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/View.h"

class KLVInfiniteScrollView;

class KLVInfiniteScrollViewDelegate {
 public:
  virtual ~KLVInfiniteScrollViewDelegate() = default;
  // A page was tapped; `index` is the current page's number in the list.
  virtual void infiniteScrollViewDidSelectItemAtIndex(const std::shared_ptr<KLVInfiniteScrollView>& view,
                                                      int index) {
    (void)view;
    (void)index;
  }
  // A drag by the user came to rest on that page.
  virtual void infiniteScrollViewDidScrollToIndex(const std::shared_ptr<KLVInfiniteScrollView>& view,
                                                  int index) {
    (void)view;
    (void)index;
  }
};

// The caption band: transparent, 20 points high, one label with a 10-point margin.
class KLVInfiniteScrollViewTitleView : public ui::View {
 public:
  static constexpr double kHeight = 20;
  static std::shared_ptr<KLVInfiniteScrollViewTitleView> create(ui::Rect frame = {});
  explicit KLVInfiniteScrollViewTitleView(ui::Rect frame = {});

  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  void setTitle(const std::string& title) { titleLabel_->setText(title); }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLabel_;
};

// One page: an image view over the whole cell.
class KLVInfiniteScrollViewCell : public ui::View {
 public:
  static constexpr const char* kReuseIdentifier = "KLVInfiniteScrollViewCellIdentifier";

  static std::shared_ptr<KLVInfiniteScrollViewCell> create(ui::Rect frame = {});
  explicit KLVInfiniteScrollViewCell(ui::Rect frame = {});

  const std::shared_ptr<ui::View>& contentView();
  // Made with the cell's bounds, clipping, on first use.
  const std::shared_ptr<ui::ImageView>& imageView();
  ui::ContentMode pageContentMode() const { return pageContentMode_; }
  void setPageContentMode(ui::ContentMode mode);

  // The application image of that name, or the placeholder when there is none.
  void setupWithImageNamePlaceholderImage(const std::string& name, std::shared_ptr<ui::Image> placeholder);
  // The picture at that address through the image cache, the placeholder meanwhile (and on failure).
  void setupWithUrlStringPlaceholderImage(const std::string& address, std::shared_ptr<ui::Image> placeholder);
  // The image, or the placeholder when there is none.
  void setupWithImagePlaceholderImage(std::shared_ptr<ui::Image> image,
                                      std::shared_ptr<ui::Image> placeholder);

  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::View> contentView_;
  std::shared_ptr<ui::ImageView> imageView_;
  ui::ContentMode pageContentMode_ = ui::ContentMode::scaleAspectFill;
};

// The totals strip under the home page's banners: an endless pager whose list repeats 2 × 1000 times,
// starting in the middle copy and moving on one page per tick, with a full-width button on top whose
// title is the current page's text ("为客户累计赚取的收益 … 元" in grey and gold). Pages can also show
// images by name, by address or as images.
//
// Only the visible pages have cells, taken from a pool of reused cells, however long the list. The
// timer runs only while the strip is in a window: a strip removed from its parent (or covered by a
// pushed screen) stops, and never keeps itself alive.
class KLVInfiniteScrollView : public ui::View, public ui::ScrollViewDelegate {
 public:
  using Item = std::variant<std::string, std::shared_ptr<ui::Image>>;
  using SelectBlock = std::function<void(KLVInfiniteScrollView& view, int index)>;

  struct FlowLayout {
    ui::Size itemSize;
    double minimumLineSpacing = 0;
    int scrollDirection = 0;  // 0 horizontal, 1 vertical
  };

  static constexpr int kRepeat = 1000;
  static constexpr double kDefaultScrollTimeInterval = 3.2;

  static std::shared_ptr<KLVInfiniteScrollView> infiniteScrollViewWithFrameDelegateImagesArray(
      ui::Rect frame, std::weak_ptr<KLVInfiniteScrollViewDelegate> delegate, std::vector<Item> imagesArray);
  static std::shared_ptr<KLVInfiniteScrollView>
  infiniteScrollViewWithFrameDelegateImagesArrayPlageHolderImage(
      ui::Rect frame, std::weak_ptr<KLVInfiniteScrollViewDelegate> delegate, std::vector<Item> imagesArray,
      std::shared_ptr<ui::Image> placeholderImage);
  static std::shared_ptr<KLVInfiniteScrollView> initWithFrame(ui::Rect frame);
  static std::shared_ptr<KLVInfiniteScrollView> create(ui::Rect frame = {}) { return initWithFrame(frame); }
  // Use initWithFrame: the parts are added once the view can hand itself out.
  explicit KLVInfiniteScrollView(ui::Rect frame = {});
  ~KLVInfiniteScrollView() override;

  const std::vector<Item>& imagesArray() const { return imagesArray_; }
  void setImagesArray(std::vector<Item> items);
  const std::vector<std::string>& titlesArray() const { return titlesArray_; }
  void setTitlesArray(std::vector<std::string> titles) { titlesArray_ = std::move(titles); }
  const std::vector<std::string>& titleArray() const { return titleArray_; }
  void setTitleArray(std::vector<std::string> titles);

  std::shared_ptr<KLVInfiniteScrollViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<KLVInfiniteScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }
  int scrollDirection() const { return scrollDirection_; }
  void setScrollDirection(int direction);
  bool reverseDirection() const { return reverseDirection_; }
  void setReverseDirection(bool reverse);
  bool autoScrollToNextPage() const { return autoScrollToNextPage_; }
  void setAutoScrollToNextPage(bool autoScroll);
  double scrollTimeInterval() const { return scrollTimeInterval_; }
  void setScrollTimeInterval(double seconds);
  const std::shared_ptr<ui::Image>& placeholderImage() const { return placeholderImage_; }
  void setPlaceholderImage(std::shared_ptr<ui::Image> image) { placeholderImage_ = std::move(image); }
  ui::ContentMode pageViewContentMode() const { return pageViewContentMode_; }
  void setPageViewContentMode(ui::ContentMode mode) { pageViewContentMode_ = mode; }
  void setScrollViewDidSelectBlock(SelectBlock block) { scrollViewDidSelectBlock_ = std::move(block); }

  // The page number in the list under the current offset; 0 without items.
  int currentPageIndex() const;
  // Pages in all: 2 × 1000 × the length of the list set last.
  int totalItemsCount() const { return totalItemsCount_; }

  const std::shared_ptr<KLVInfiniteScrollViewTitleView>& titleView() const { return titleView_; }
  const std::shared_ptr<ui::ScrollView>& collectionView() const { return collectionView_; }
  const FlowLayout& flowLayout() const { return flowLayout_; }
  const std::shared_ptr<ui::Button>& totalFundButton() const { return totalFundButton_; }
  bool isTimerRunning() const { return timer_.isValid(); }
  // The cells on screen by page, and how many cells were ever made.
  const std::map<int, std::shared_ptr<KLVInfiniteScrollViewCell>>& visibleCells() const {
    return visibleCells_;
  }
  int cellsMade() const { return cellsMade_; }

  // Below the page count: moves to that page of the middle copy, updates caption and button title and
  // tells the delegate.
  void scrollToPageAtIndexAnimation(int index, bool animated);
  // The text in gold, its first "元" and its caption in grey.
  void buttonSetTitle(const std::string& title);
  // The attributed title buttonSetTitle gives.
  static ui::AttributedString totalsTitle(const std::string& title);

  void layoutSubviews() override;
  void willMoveToSuperview(ui::View* newSuperview) override;
  void willMoveToWindow(ui::Window* newWindow) override;
  void didMoveToWindow() override;

  void scrollViewDidScroll(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewWillBeginDragging(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewDidEndDraggingWillDecelerate(const std::shared_ptr<ui::ScrollView>& scrollView,
                                              bool decelerate) override;
  void scrollViewDidEndDecelerating(const std::shared_ptr<ui::ScrollView>& scrollView) override;
  void scrollViewDidEndScrollingAnimation(const std::shared_ptr<ui::ScrollView>& scrollView) override;

 private:
  void setUp();
  void setList(std::size_t count);
  void setupTimer();
  void resetTimer();
  void scrollToNextPage();
  void advance();
  void updateTitles();
  void didSelectItem();
  // The length of one page along the scrolling direction, and the offset along it.
  double pageLength() const;
  double offsetAlong() const;
  ui::Point offsetForItem(int item) const;
  ui::Rect frameForItem(int item) const;
  void updateContentSize();
  // Puts cells on the visible pages (reusing those of pages gone from view) and fills new ones.
  void layoutCells(bool refill);
  void configureCell(KLVInfiniteScrollViewCell& cell, int item);

  std::vector<Item> imagesArray_;
  std::vector<std::string> titlesArray_;
  std::vector<std::string> titleArray_;
  std::weak_ptr<KLVInfiniteScrollViewDelegate> delegate_;
  int scrollDirection_ = 0;
  bool reverseDirection_ = false;
  bool autoScrollToNextPage_ = true;
  double scrollTimeInterval_ = kDefaultScrollTimeInterval;
  std::shared_ptr<ui::Image> placeholderImage_;
  ui::ContentMode pageViewContentMode_ = ui::ContentMode::scaleAspectFill;
  SelectBlock scrollViewDidSelectBlock_;

  std::shared_ptr<KLVInfiniteScrollViewTitleView> titleView_;
  std::shared_ptr<ui::ScrollView> collectionView_;
  FlowLayout flowLayout_;
  std::shared_ptr<ui::Button> totalFundButton_;
  base::Timer timer_;
  // Whether the timer would run in a window: it actually runs only while the strip is in one.
  bool timerWanted_ = false;

  int itemCount_ = 0;  // length of the list set last
  int totalItemsCount_ = 0;
  std::map<int, std::shared_ptr<KLVInfiniteScrollViewCell>> visibleCells_;
  std::vector<std::shared_ptr<KLVInfiniteScrollViewCell>> reusableCells_;
  int cellsMade_ = 0;
};
