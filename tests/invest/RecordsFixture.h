#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/widgets/PagedList.h"
#include "invest/InvestFixture.h"
#include "invest/LookAllRecordCell.h"
#include "platform/ui/views/RefreshFooter.h"
#include "platform/ui/views/RefreshHeader.h"
#include "platform/ui/views/TableView.h"
#include "shell/ScreenFactory.h"

namespace invest_test {

// The record lists against the stand-in's record samples ("10086" has 23 records of every kind, ten a
// page; "10087" has none; any other user is refused), with the screens the rows open replaced by stand-ins
// that remember what they were asked for.
class RecordsFixture : public InvestFixture {
 protected:
  struct Opened {
    ScreenFactory::Screen screen;
    Json arguments;
  };

  void SetUp() override {
    InvestFixture::SetUp();
    using Screen = ScreenFactory::Screen;
    for (auto screen : {Screen::financialDetail, Screen::pushedFinancialDetail, Screen::transferDetail,
                        Screen::claimTransferForm, Screen::olderTransferDetail}) {
      ScreenFactory::setArgumentMaker(screen, [this, screen](const Json& arguments) {
        opened_.push_back({screen, arguments});
        auto shown = ui::ViewController::create();
        shown->setTitle(ScreenFactory::nameOf(screen));
        return shown;
      });
    }
    ScreenFactory::setMaker(Screen::login, [this] {
      opened_.push_back({Screen::login, Json()});
      auto shown = ui::ViewController::create();
      shown->setTitle("LoginViewController");
      return shown;
    });
  }

  // Lets the request in flight come back.
  void settle(const std::shared_ptr<PagedList>& list) {
    ASSERT_TRUE(list);
    EXPECT_TRUE(runUntil([&] { return !list->isLoading(); }));
    driver().runUntilIdle();
  }

  void pullUp(const std::shared_ptr<ui::ScrollView>& table, const std::shared_ptr<PagedList>& list) {
    ui::RefreshFooter::footerOf(table)->beginRefreshing();
    settle(list);
  }
  void pullDown(const std::shared_ptr<ui::ScrollView>& table, const std::shared_ptr<PagedList>& list) {
    ui::RefreshHeader::headerOf(table)->beginRefreshing();
    settle(list);
  }
  static bool isRefreshing(const std::shared_ptr<ui::ScrollView>& table) {
    return ui::RefreshHeader::headerOf(table)->isRefreshing() ||
           ui::RefreshFooter::footerOf(table)->isRefreshing();
  }

  // What the server was asked for with the code: one value of the parameter per request, in order.
  std::vector<std::string> asked(const std::string& opt, const std::string& parameter = "currPage") const {
    std::vector<std::string> values;
    for (const auto& r : server_->requestsWithOpt(opt)) {
      auto it = r.params.find(parameter);
      values.push_back(it == r.params.end() ? "" : it->second);
    }
    return values;
  }

  static std::shared_ptr<LookAllRecordCell> cellAt(const std::shared_ptr<ui::TableView>& table, int row) {
    return std::dynamic_pointer_cast<LookAllRecordCell>(table->cellForRowAtIndexPath(ui::IndexPath{0, row}));
  }

  // The texts of a row, left to right on each line: title, date, caption, amount, second caption,
  // second amount, status.
  static std::vector<std::string> rowTexts(const std::shared_ptr<ui::TableView>& table, int row) {
    auto cell = cellAt(table, row);
    if (!cell) return {};
    return {cell->titleName()->text(), cell->investTime()->text(), cell->invest()->text(),
            cell->account()->text(),   cell->invest1()->text(),    cell->account1()->text(),
            cell->category()->text()};
  }

  std::vector<Opened> opened_;
};

}  // namespace invest_test
