#include "invest/FinancialOtherViewController.h"

#include "invest/CrrditorModel.h"
#include "invest/InvestCommon.h"
#include "invest/companyInfoModel.h"
#include "platform/base/value.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"

namespace {

const ui::Color kGrey = ui::Color::rgb255(127, 128, 128);

}  // namespace

void FinancialOtherViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  financialScrollView_ = ui::ScrollView::create(view()->bounds());
  financialScrollView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth |
                                            ui::Autoresizing::flexibleHeight);
  creatView();
}

void FinancialOtherViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false);
}

std::shared_ptr<ui::Label> FinancialOtherViewController::lableView() {
  auto label = ui::Label::create();
  label->setTextColor(ui::Color::blackColor());
  label->setFont(ui::Font::systemFontOfSize(12));
  financialScrollView_->addSubview(label);
  return label;
}

void FinancialOtherViewController::creatView() {
  const double w = ui::Screen::main().bounds().width();
  const ui::Size box{view()->bounds().width(), 300};
  auto heading = [&](const char* text, double y) {
    auto label = ui::Label::create();
    label->setText(text);
    label->setTextColor(ui::Color::blackColor());
    label->setFont(ui::Font::systemFontOfSize(14));
    const ui::Size size = ui::TextMeasure::boundingRectWithSize(text, label->font(), box).size;
    label->setFrame(ui::Rect(15, y, size.width, size.height));
    financialScrollView_->addSubview(label);
    return label;
  };
  borrowPersonLable = heading("借款人基本资料:", 20);
  const double x = borrowPersonLable->frame().minX();
  const double b = borrowPersonLable->frame().maxY();
  const ui::Size caption =
      ui::TextMeasure::boundingRectWithSize("企业名称:", ui::Font::systemFontOfSize(12), box).size;

  static const char* const kCaptions[] = {
      "企业名称:", "营业执照:", "成立时间:", "经营范围:", "法人代表:", "注册资金:", "企业地址:"};
  for (int i = 0; i < 7; ++i) {
    auto label =
        ui::Label::create(ui::Rect(x, b + 20 + i * (caption.height + 10), caption.width, caption.height));
    label->setText(kCaptions[i]);
    label->setTextColor(kGrey);
    label->setFont(ui::Font::systemFontOfSize(12));
    label->setTag(10000 + i);
    financialScrollView_->addSubview(label);
  }
  borrowDetailsLable = heading("借款详情:", b + 7 * caption.height + 6 * 10 + 40);

  double y = b + 20;
  for (auto* value : {&nameLable, &businessLable, &foundingTimeLable, &companyAreaLable, &legalPersonLable,
                      &registeredCapitalLabel, &addressLable}) {
    *value = lableView();
    (*value)->setFrame(ui::Rect(x + caption.width + 10, y, w - caption.width - x - 10, caption.height));
    y += caption.height + 10;
  }
}

void FinancialOtherViewController::setInfoModel(const companyInfoModel& model) {
  nameLable->setText(model.company_name());
  businessLable->setText(model.busiCode());
  foundingTimeLable->setText(model.foundingTimeStr());
  companyAreaLable->setText(model.company_area());
  legalPersonLable->setText(model.company_legal_person());
  // Without a capital there is nothing to put before the unit.
  const std::string capital = base::textOf(model.registered_capital());
  registeredCapitalLabel->setText(capital.empty() ? "" : capital + " 元人民币");
  addressLable->setText(model.company_address());
}

void FinancialOtherViewController::setModel(const CrrditorModel& model) {
  finArray_ = base::listOf(model.describeList());
  lowHight_ =
      InvestCommon::layoutDescription(financialScrollView_, finArray_, borrowDetailsLable->frame().maxY(),
                                      borrowDetailsLable->frame().minX(), kGrey);
  financialScrollView_->setContentSize(ui::Size{view()->bounds().width(), lowHight_});
  view()->addSubview(financialScrollView_);
}
