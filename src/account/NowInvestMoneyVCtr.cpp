/*
 * Shows two amounts handed over by the opener in a white box with two rows. The strings are read
 * once, while the view loads, so the setters must be called before the page is presented.
 */
#include "account/NowInvestMoneyVCtr.h"

#include "account/MemberLook.h"

std::shared_ptr<NowInvestMoneyVCtr> NowInvestMoneyVCtr::create() {
  return ui::ViewController::make<NowInvestMoneyVCtr>();
}

void NowInvestMoneyVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContentView();
}

void NowInvestMoneyVCtr::initNavigationBar() {
  std::weak_ptr<NowInvestMoneyVCtr> weak = sharedFromThisAs<NowInvestMoneyVCtr>();
  MemberLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(MemberLook::sandColor());
}

void NowInvestMoneyVCtr::initContentView() {
  const double width = view()->bounds().width();
  // One point wider than the view on both sides: at width 320 the box runs from -1 to 321, which
  // puts its side borders out of sight. The height is 45 + 1 + 45 for the rows and their divider,
  // plus 1 for the bottom border.
  backView_ = ui::View::create(ui::Rect(-1, 0, width + 2, 92));
  backView_->setBackgroundColor(ui::Color::whiteColor());
  backView_->layer().setBorderWidth(1);
  backView_->layer().setBorderColor(MemberLook::boxBorder());
  view()->addSubview(backView_);

  auto row = [&](double y, const char* caption, const std::string& figure) {
    auto captionLabel = ui::Label::create(ui::Rect(15, y, 150, 45));
    captionLabel->setText(caption);
    captionLabel->setTextColor(MemberLook::textColor());
    backView_->addSubview(captionLabel);
    auto figureLabel = ui::Label::create(ui::Rect(width - 200, y, 175, 45));
    figureLabel->setTextAlignment(ui::TextAlignment::right);
    figureLabel->setAttributedText(MemberLook::figure(figure, "元"));
    backView_->addSubview(figureLabel);
    return figureLabel;
  };
  corpusLabel_ = row(0, "投资额", receive_corpus_);
  auto line = ui::View::create(ui::Rect(15, 45, width - 15, 1));
  line->setBackgroundColor(MemberLook::boxBorder());
  backView_->addSubview(line);
  interestLabel_ = row(46, "预期收益", receive_interest_);
}

void NowInvestMoneyVCtr::butClick() {
  // Keeps the page alive until this method returns, even if the dismissal drops the last other
  // owner.
  auto protector = shared_from_this();
  dismissViewController(true);
}
