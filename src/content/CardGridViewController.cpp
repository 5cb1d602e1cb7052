/*
 * Runs a three-column card grid whose title, item type, empty text and spacing come from the look
 * given by the derived class. Each appearance starts the refresh header, whose callback sends the
 * list request. The answer stops the header, replaces the items, adds or removes the empty line
 * and reloads the grid. Filling a card and reacting to a tap are left to the derived class, which
 * receives the model from here.
 */
#include "content/CardGridViewController.h"

#include <nlohmann/json.hpp>

#include "content/ContentLook.h"
#include "core/api/ServerReply.h"
#include "core/session/UserInfo.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/views/RefreshHeader.h"
#include "shell/ExplainWebVCtr.h"

void CardGridViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  std::weak_ptr<CardGridViewController> weak = sharedFromThisAs<CardGridViewController>();
  ContentLook::applyBar(*this, look_.title, [weak] {
    if (auto s = weak.lock()) s->butClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
  initContentView();
}

void CardGridViewController::initContentView() {
  auto self = sharedFromThisAs<CardGridViewController>();
  const auto bounds = view()->bounds();
  const double s = look_.spacing;
  auto layout = ui::CollectionViewFlowLayout::create();
  // Three cards share what four gaps leave: two at the sides and two between. With 320 points and
  // a spacing of 8 each card is (320 - 32) / 3 = 96 wide. The width is worked out once, from the
  // bounds at load time.
  layout->setItemSize(ui::Size{(bounds.width() - 4 * s) / 3, MyTaskCell::kHeight});
  layout->setMinimumLineSpacing(s);
  layout->setMinimumInteritemSpacing(s);
  layout->setSectionInset(ui::EdgeInsets{s, s, s, s});
  collectionView_ = ui::CollectionView::create(bounds, layout);
  collectionView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  collectionView_->setBackgroundColor(ui::Color::clearColor());
  collectionView_->setDataSource(self);
  collectionView_->setDelegate(self);
  collectionView_->registerClassForCellWithReuseIdentifier<MyTaskCell>(MyTaskCell::kReuseIdentifier);
  view()->addSubview(collectionView_);
  // The header belongs to the grid and the grid to this controller, so a strong capture here would
  // close a cycle and none of them would be freed.
  std::weak_ptr<CardGridViewController> weak = self;
  ui::RefreshHeader::addToScrollView(collectionView_, [weak] {
    if (auto s = weak.lock()) s->headerRereshing();
  });
}

void CardGridViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  // Loading through the header gives an appearance the same path and the same spinner as a pull.
  if (auto header = ui::RefreshHeader::headerOf(collectionView_)) header->beginRefreshing();
}

void CardGridViewController::butClick() {
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void CardGridViewController::headerRereshing() {
  requestData();
}

// The user id is read anew for each load, so a change of user takes effect with the next one. The
// three callbacks hold the controller weakly because it owns the call, and each of them ends the
// refreshing.
void CardGridViewController::requestData() {
  std::weak_ptr<CardGridViewController> weak = sharedFromThisAs<CardGridViewController>();
  // A newer load replaces the one in flight, whose answer is then dropped.
  listCall_ = ServiceCall::send(
      {{"OPT", kListOpt}, {"type", look_.type}, {"userId", UserInfoHolder::userInfo()->userId()}},
      {.answered =
           [weak](const Json& answer) {
             if (auto s = weak.lock()) s->listAnswered(answer);
           },
       .failed =
           [weak] {
             // Ends the spinner and leaves the cards in place; no message is shown from here.
             if (auto s = weak.lock()) s->endRefreshing();
           },
       .unreachable =
           [weak] {
             if (auto s = weak.lock()) s->endRefreshing();
             // Stands outside the check, so the message appears even when the controller is
             // already gone.
             ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
           }});
}

void CardGridViewController::endRefreshing() {
  if (auto header = ui::RefreshHeader::headerOf(collectionView_); header && !header->isHidden())
    header->endRefreshing();
}

void CardGridViewController::listAnswered(const Json& answer) {
  // Comes before the success check, so that a refused answer stops the spinner too.
  endRefreshing();
  if (!ServerReply::isSuccess(answer)) {
    ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer));
    return;
  }
  // Reached only on success: a refusal keeps the earlier cards and the earlier empty line.
  dataArray_.clear();
  for (const auto& item : base::listOf(answer, "list"))
    dataArray_.push_back(MyTeskModel::MyTeskModelWithDictionary(item));
  // The label exists exactly while the last successful answer held no items. Testing both
  // conditions keeps a second empty answer from stacking another label on the first.
  if (dataArray_.empty() && !emptyLabel_) {
    emptyLabel_ = ui::Label::create(ui::Rect(0, 20, view()->bounds().width(), 40));
    emptyLabel_->setText(look_.emptyText);
    emptyLabel_->setTextAlignment(ui::TextAlignment::center);
    emptyLabel_->setTextColor(ui::Color::rgb255(0xD2, 0xD2, 0xD2));
    view()->addSubview(emptyLabel_);
  } else if (!dataArray_.empty() && emptyLabel_) {
    emptyLabel_->removeFromSuperview();
    // The pointer is cleared along with the view, since it also tells the next empty answer
    // whether to build a new label.
    emptyLabel_.reset();
  }
  // Last, because the grid asks for its item count and cards from the array filled above.
  collectionView_->reloadData();
}

void CardGridViewController::presentRules(const std::string& pageId) {
  auto page = ui::ViewController::make<ExplainWebVCtr>();
  // Id and title are set before the page is presented, so they are in place when its view loads.
  page->setID(pageId);
  page->setTitleName(kRulesTitle);
  presentViewControllerAnimatedCompletion(ui::NavigationController::initWithRootViewController(page), true);
}

int CardGridViewController::collectionViewNumberOfItemsInSection(const std::shared_ptr<ui::CollectionView>&,
                                                                 int) {
  return static_cast<int>(dataArray_.size());
}

std::shared_ptr<ui::CollectionViewCell> CardGridViewController::collectionViewCellForItemAtIndexPath(
    const std::shared_ptr<ui::CollectionView>& collectionView, const ui::IndexPath& indexPath) {
  auto cell = collectionView->dequeueReusableCellWithReuseIdentifierForIndexPath(MyTaskCell::kReuseIdentifier,
                                                                                 indexPath);
  // An index outside the array, or a cell of another class, skips the filling and returns the cell
  // as dequeued, since the grid still needs one.
  auto card = std::dynamic_pointer_cast<MyTaskCell>(cell);
  if (card && indexPath.item() >= 0 && indexPath.item() < static_cast<int>(dataArray_.size()))
    fillCell(*card, dataArray_[static_cast<std::size_t>(indexPath.item())]);
  return cell;
}

void CardGridViewController::collectionViewDidSelectItemAtIndexPath(
    const std::shared_ptr<ui::CollectionView>&, const ui::IndexPath& indexPath) {
  if (indexPath.item() < 0 || indexPath.item() >= static_cast<int>(dataArray_.size())) return;
  // A copy: the tap may reload the list.
  const MyTeskModel model = dataArray_[static_cast<std::size_t>(indexPath.item())];
  didSelectModel(model);
}
