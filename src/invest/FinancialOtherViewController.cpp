/*
 * Builds the company page on loading and fills it through two separate calls: setInfoModel writes
 * the registration values, setModel lays out the loan description and puts the scroll view on the
 * page. Both use labels made on loading without null checks, so the view must have loaded before
 * either.
 */
#include "invest/FinancialOtherViewController.h"

#include "invest/CrrditorModel.h"
#include "invest/InvestCommon.h"
#include "invest/companyInfoModel.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"

namespace {

const ui::Color kGrey = ui::Color::rgb255(127, 128, 128);

}  // namespace

void FinancialOtherViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  financialScrollView_ = InvestCommon::pageScrollView(view());
  creatView();
}

void FinancialOtherViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
}

void FinancialOtherViewController::creatView() {
  const double w = ui::Screen::main().bounds().width();
  // One column, so the captions and the labels below pair up one to one in the same order; moving
  // an entry in one list means moving it in the other.
  const auto grid = InvestCommon::layoutProfile(
      financialScrollView_,
      {"企业名称:", "营业执照:", "成立时间:", "经营范围:", "法人代表:", "注册资金:", "企业地址:"}, 1, kGrey,
      view()->bounds().width());
  borrowPersonLable_ = grid.personHeading;
  borrowDetailsLable_ = grid.detailsHeading;
  // The values fill the rest of the line: with w 320, a caption 70 wide and a left margin of 10
  // they start at 90 and are 230 wide, up to the screen's edge.
  InvestCommon::placeValues(financialScrollView_,
                            {&nameLable_, &businessLable_, &foundingTimeLable_, &companyAreaLable_,
                             &legalPersonLable_, &registeredCapitalLabel_, &addressLable_},
                            grid.left + grid.caption.width + 10, grid.top,
                            w - grid.caption.width - grid.left - 10, grid.caption.height);
}

void FinancialOtherViewController::setInfoModel(const companyInfoModel& model) {
  nameLable_->setText(model.company_name());
  businessLable_->setText(model.busiCode());
  foundingTimeLable_->setText(model.foundingTimeStr());
  companyAreaLable_->setText(model.company_area());
  legalPersonLable_->setText(model.company_legal_person());
  // Without a capital there is nothing to put before the unit.
  const std::string capital = base::textOf(model.registered_capital());
  // A capital text of "500" is shown as "500 元人民币".
  registeredCapitalLabel_->setText(capital.empty() ? "" : capital + " 元人民币");
  addressLable_->setText(model.company_address());
}

void FinancialOtherViewController::setModel(const CrrditorModel& model) {
  finArray_ = base::listOf(model.describeList());
  // The description starts under the details heading and is aligned with its left edge; the height
  // returned is where it ends, and it becomes the scroll height.
  lowHight_ =
      InvestCommon::layoutDescription(financialScrollView_, finArray_, borrowDetailsLable_->frame().maxY(),
                                      borrowDetailsLable_->frame().minX(), kGrey);
  financialScrollView_->setContentSize(ui::Size{view()->bounds().width(), lowHight_});
  view()->addSubview(financialScrollView_);
}
