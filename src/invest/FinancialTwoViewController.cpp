/*
 * Stacks text blocks and pictures in a scroll view, in list order. setArray makes sure the view is
 * loaded, then uses lowHight_ as the running bottom edge that positions the next block and finally
 * sets the scrollable height.
 */
#include "invest/FinancialTwoViewController.h"

#include <nlohmann/json.hpp>

#include "invest/InvestCommon.h"
#include "platform/base/value.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

namespace {

// A page that opens with a picture leaves this much room above it.
constexpr double kLeadingPictureSpace = 80;

}  // namespace

void FinancialTwoViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  view()->setBackgroundColor(ui::Color::whiteColor());
  scrollView_ = InvestCommon::pageScrollView(view());
}

void FinancialTwoViewController::setArray(const Json& array) {
  // viewDidLoad creates scrollView_, so it must have run before blocks are added.
  loadViewIfNeeded();
  const double w = ui::Screen::main().bounds().width();
  lowHight_ = 0;
  for (const auto& item : base::listOf(array)) {
    if (base::intValue(item, "content_type") == 0) {
      auto label = InvestCommon::paragraphLabel(base::textOf(item, "content"),
                                                ui::Color::rgb255(170, 169, 169), 10, lowHight_ + 20, w - 20);
      scrollView_->addSubview(label);
      lowHight_ = label->frame().maxY();
    } else {
      // Zero means nothing is placed yet. A leading picture spans 80 to 380 and a text after it
      // starts at 400; a picture after another block follows without a gap.
      if (lowHight_ == 0) lowHight_ = kLeadingPictureSpace;
      auto picture = InvestCommon::enlargeablePicture(
          ui::Rect(0, lowHight_, w, 300), base::textOf(item, "content"), ui::ContentMode::scaleAspectFill);
      scrollView_->addSubview(picture);
      lowHight_ = picture->frame().maxY();
    }
  }
  scrollView_->setContentSize(ui::Size{view()->bounds().width(), lowHight_});
  view()->addSubview(scrollView_);
}
