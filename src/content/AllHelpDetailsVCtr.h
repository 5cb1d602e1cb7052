#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/api/HTTPClientDelegate.h"
#include "core/api/NetWorkClient.h"
#include "platform/ui/controllers/TableViewController.h"

// One topic of a help category.
struct AllHelpDetailsModel {
  int ID = 0;
  // Whether the topic came with an id at all: one without opens nothing.
  bool hasID = false;
  std::string title;
  // The path of the topic pages, from the answer's top level; the topic's id goes right behind it.
  std::string url;
};

// All topics of one help category as a plain list of titles ("6006" with the category's key, page 1
// only); a tap opens the topic's page.
class AllHelpDetailsVCtr : public ui::TableViewController, public HTTPClientDelegate {
 public:
  static constexpr const char* kTitle = "帮助与反馈";
  static constexpr const char* kOpt = "6006";
  static constexpr const char* kTopicTitle = "服务中心";
  static constexpr const char* kReuseIdentifier = "cellID";
  static constexpr double kRowHeight = 45;

  static std::shared_ptr<AllHelpDetailsVCtr> create();

  void setType(const std::string& type) { type_ = type; }
  const std::string& type() const { return type_; }
  const std::vector<AllHelpDetailsModel>& data() const { return data_; }

  void viewDidLoad() override;
  void butClick();

  int tableViewNumberOfRowsInSection(const std::shared_ptr<ui::TableView>& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(
      const std::shared_ptr<ui::TableView>& tableView, const ui::IndexPath& indexPath) override;
  void tableViewDidSelectRowAtIndexPath(const std::shared_ptr<ui::TableView>& tableView,
                                        const ui::IndexPath& indexPath) override;

  void httpResponseSuccessDataTaskDidSuccessWithObject(const std::shared_ptr<NetWorkClient>& client,
                                                       const std::shared_ptr<net::Task>& dataTask,
                                                       const Json& object) override;
  void networkError() override;

 private:
  void initData();

  std::string type_;
  std::shared_ptr<NetWorkClient> requestClient_;
  std::vector<AllHelpDetailsModel> data_;
};
