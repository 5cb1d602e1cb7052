#include "invest/FinancialFirstViewController.h"

#include "invest/CrrditorModel.h"
#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMeasure.h"

namespace {

const ui::Color kGrey = ui::Color::rgb255(170, 169, 169);
// Room left under the last entry, so it can be scrolled clear of the bottom bar.
constexpr double kTrailingSpace = 150;

}  // namespace

void FinancialFirstViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  financialScrollView_ = ui::ScrollView::create(view()->bounds());
  financialScrollView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth |
                                            ui::Autoresizing::flexibleHeight);
  creatView();
}

void FinancialFirstViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto navigation = navigationController()) {
    navigation->setNavigationBarHidden(false);
    navigation->setAutomaticallyAdjustsScrollViewInsets(true);
  }
}

std::shared_ptr<ui::Label> FinancialFirstViewController::lableView() {
  auto label = ui::Label::create();
  label->setTextColor(ui::Color::blackColor());
  label->setFont(ui::Font::systemFontOfSize(12));
  financialScrollView_->addSubview(label);
  return label;
}

void FinancialFirstViewController::creatView() {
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
      ui::TextMeasure::boundingRectWithSize("姓名:", ui::Font::systemFontOfSize(12), box).size;

  static const char* const kCaptions[] = {
      "姓名:", "婚姻:", "性别:", "户口:", "年龄:", "购车:", "学历:", "购房:"};
  for (int i = 0; i < 8; ++i) {
    const double left = i % 2 == 0 ? x : w / 2;
    auto label = ui::Label::create(
        ui::Rect(left, b + 20 + (caption.height + 10) * (i / 2), caption.width, caption.height));
    label->setText(kCaptions[i]);
    label->setTextColor(kGrey);
    label->setFont(ui::Font::systemFontOfSize(12));
    label->setTag(10000 + i);
    financialScrollView_->addSubview(label);
  }
  borrowDetailsLable = heading("借款详情:", b + 4 * caption.height + 30 + 40);

  const double valueWidth = w / 2 - caption.width - x - 10;
  auto column = [&](double left, std::initializer_list<std::shared_ptr<ui::Label>*> values) {
    double y = b + 20;
    for (auto* value : values) {
      *value = lableView();
      (*value)->setFrame(ui::Rect(left, y, valueWidth, caption.height));
      y += caption.height + 10;
    }
  };
  column(x + caption.width + 10, {&realNameLable, &sexLable, &ageLable, &educationLable});
  column(w / 2 + 10 + caption.width, {&maritalLable, &cityLable, &carLable, &hostLabel});
}

void FinancialFirstViewController::setModel(const CrrditorModel& model) {
  realNameLable->setText(model.realName());
  maritalLable->setText(model.marital());
  sexLable->setText(model.sex());
  cityLable->setText(model.city());
  ageLable->setText(model.age());
  carLable->setText(model.car());
  educationLable->setText(model.education());
  hostLabel->setText(model.hose());

  finArray_ = base::listOf(model.describeList());
  lowHight_ =
      InvestCommon::layoutDescription(financialScrollView_, finArray_, borrowDetailsLable->frame().maxY(),
                                      borrowDetailsLable->frame().minX(), kGrey);
  financialScrollView_->setContentSize(
      ui::Size{ui::Screen::main().bounds().width(), lowHight_ + kTrailingSpace});
  view()->addSubview(financialScrollView_);
}
