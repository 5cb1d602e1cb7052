#pragma once

#include <memory>
#include <string>
#include <vector>

#include "content/MyTaskCell.h"
#include "content/MyTeskModel.h"
#include "content/ServiceCall.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/CollectionView.h"
#include "platform/ui/views/Label.h"

// What the task page and the welfare list share: a grid of cards, three to a row, filled from the
// user's items of one kind ("183" with "type") on every appearance and every pull, with a grey line
// while there are none.
class CardGridViewController : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
 public:
  static constexpr const char* kListOpt = "183";
  static constexpr const char* kRulesTitle = "规则说明";

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  void butClick();
  void headerRereshing();
  void requestData();

  const std::vector<MyTeskModel>& dataArray() const { return dataArray_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  // The grey line of an empty list, while it stands.
  std::shared_ptr<ui::Label> emptyLabel() const { return emptyLabel_; }

  int collectionViewNumberOfItemsInSection(const std::shared_ptr<ui::CollectionView>& collectionView,
                                           int section) override;
  std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(
      const std::shared_ptr<ui::CollectionView>& collectionView, const ui::IndexPath& indexPath) override;
  void collectionViewDidSelectItemAtIndexPath(const std::shared_ptr<ui::CollectionView>& collectionView,
                                              const ui::IndexPath& indexPath) override;

 protected:
  struct Look {
    std::string title;
    std::string type;       // the kind of item asked for
    std::string emptyText;  // shown while the list is empty
    double spacing = 0;     // between cards and around them
  };
  explicit CardGridViewController(Look look) : look_(std::move(look)) {}

  virtual void fillCell(MyTaskCell& cell, const MyTeskModel& model) = 0;
  virtual void didSelectModel(const MyTeskModel& model) = 0;
  // Presents the rules page of the given id.
  void presentRules(const std::string& pageId);

 private:
  void initContentView();
  void listAnswered(const Json& answer);
  void endRefreshing();

  Look look_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::Label> emptyLabel_;
  std::vector<MyTeskModel> dataArray_;
  std::shared_ptr<ServiceCall> listCall_;
};
