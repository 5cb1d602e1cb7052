/*
 * Builds the page in two phases. Loading the view lays out headings, captions and value labels in
 * a scroll view; setModel later writes the texts and lays the loan description below the details
 * heading. The height that the description reaches then decides how far the page scrolls. setModel
 * uses the labels without null checks, so the view must have loaded first.
 */
#include "invest/FinancialFirstViewController.h"

#include "invest/CrrditorModel.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

const ui::Color kGrey = ui::Color::rgb255(170, 169, 169);
// Room left under the last entry, so it can be scrolled clear of the bottom bar.
constexpr double kTrailingSpace = 150;

}  // namespace

void FinancialFirstViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  financialScrollView_ = InvestCommon::pageScrollView(view());
  creatView();
}

void FinancialFirstViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false);
    navigation->setAutomaticallyAdjustsScrollViewInsets(true);
  }
}

void FinancialFirstViewController::creatView() {
  const double w = ui::Screen::main().bounds().width();
  // The captions run row by row, left then right, so the first, third, fifth and seventh belong to
  // the left column. The two label lists below follow that split, and a change in one order needs
  // the same change in the other.
  const auto grid = InvestCommon::layoutProfile(
      financialScrollView_, {"姓名:", "婚姻:", "性别:", "户口:", "年龄:", "购车:", "学历:", "购房:"}, 2,
      kGrey, view()->bounds().width());
  borrowPersonLable_ = grid.personHeading;
  borrowDetailsLable_ = grid.detailsHeading;
  // The left values end at mid-screen and the right ones at grid.left from the edge. With w 320, a
  // caption 60 wide and a left margin of 10, the width is 160 - 60 - 10 - 10 = 80: the columns
  // span 80 to 160 and 230 to 310.
  const double width = w / 2 - grid.caption.width - grid.left - 10;
  InvestCommon::placeValues(financialScrollView_, {&realNameLable_, &sexLable_, &ageLable_, &educationLable_},
                            grid.left + grid.caption.width + 10, grid.top, width, grid.caption.height);
  InvestCommon::placeValues(financialScrollView_, {&maritalLable_, &cityLable_, &carLable_, &hostLabel_},
                            w / 2 + 10 + grid.caption.width, grid.top, width, grid.caption.height);
}

void FinancialFirstViewController::setModel(const CrrditorModel& model) {
  realNameLable_->setText(model.realName());
  maritalLable_->setText(model.marital());
  sexLable_->setText(model.sex());
  cityLable_->setText(model.city());
  ageLable_->setText(model.age());
  carLable_->setText(model.car());
  educationLable_->setText(model.education());
  hostLabel_->setText(model.hose());

  finArray_ = base::listOf(model.describeList());
  lowHight_ =
      InvestCommon::layoutDescription(financialScrollView_, finArray_, borrowDetailsLable_->frame().maxY(),
                                      borrowDetailsLable_->frame().minX(), kGrey);
  // A description ending at 500 gives a content height of 650.
  financialScrollView_->setContentSize(
      ui::Size{ui::Screen::main().bounds().width(), lowHight_ + kTrailingSpace});
  view()->addSubview(financialScrollView_);
}
