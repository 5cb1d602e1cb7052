/*
 * Builds a fixed page in code when the view loads. Inside the scroll view each block is placed
 * from the bottom edge of the one above, so a changed height moves what follows. The call bar
 * belongs to the main view instead and stays put while the text scrolls.
 */
#include "content/SolveMethodVCtr.h"

#include "content/ContentLook.h"
#include "platform/ui/pictures/Image.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Label.h"

namespace {

const ui::Color kLine = ui::Color::rgb255(0xD2, 0xD2, 0xD2);
const ui::Color kDark = ui::Color::rgb255(0x27, 0x27, 0x27);

// The frame alone decides the direction: a height of 1 gives a horizontal rule, a width of 1 the
// upright divider between the votes.
std::shared_ptr<ui::View> line(ui::Rect frame) {
  auto view = ui::View::create(frame);
  view->setBackgroundColor(kLine);
  return view;
}

std::shared_ptr<ui::Label> centred(ui::Rect frame, const char* text, double size, ui::Color color) {
  auto label = ui::Label::create(frame);
  label->setText(text);
  label->setTextAlignment(ui::TextAlignment::center);
  label->setFont(ui::Font::systemFontOfSize(size));
  label->setTextColor(color);
  return label;
}

std::shared_ptr<ui::Button> voteButton(ui::Rect frame, const char* title, const char* image) {
  auto button = ui::Button::create(frame);
  button->setTitleForState(title, ui::ControlState::normal);
  button->setTitleColorForState(kDark, ui::ControlState::normal);
  button->titleLabel()->setFont(ui::Font::systemFontOfSize(15));
  button->setImageForState(ui::Image::named(image), ui::ControlState::normal);
  return button;
}

}  // namespace

// The adjacent literals join into one string without separators, so the line breaks in the source
// do not show on the page.
const char* const SolveMethodVCtr::kBody =
    "绑定新的取现卡时,请先在\"我\"的页面进入银行卡管理,选择添加银行卡,按提示填写开户人姓名、"
    "卡号与开户行所在地区。提交后托管账户会向该卡发起验证,验证通过即可用于取现。每个账户最多绑定"
    "三张取现卡,开户人姓名须与实名认证一致。如验证长时间未完成,请联系客服处理。";

std::shared_ptr<SolveMethodVCtr> SolveMethodVCtr::create() {
  return ui::ViewController::make<SolveMethodVCtr>();
}

void SolveMethodVCtr::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  initNavigationBar();
  initContentView();
}

void SolveMethodVCtr::initNavigationBar() {
  // Held weakly, so that the bar's callback does not keep the page alive.
  std::weak_ptr<SolveMethodVCtr> weak = sharedFromThisAs<SolveMethodVCtr>();
  ContentLook::applyBar(*this, kTitle, [weak] {
    if (auto self = weak.lock()) self->butClick();
  });
  view()->setBackgroundColor(ContentLook::sandColor());
}

void SolveMethodVCtr::initContentView() {
  const double w = view()->bounds().width();
  const double h = view()->bounds().height();
  scrollView_ = ui::ScrollView::create();
  scrollView_->setBackgroundColor(ui::Color::whiteColor());

  auto heading = centred(ui::Rect(0, 15, w, 18), kHeading, 18, ui::Color::blackColor());
  scrollView_->addSubview(heading);
  // The fixed heights give these positions: heading 15 to 33, rule at 48, body 49 to 399, prompt
  // 419 to 428, short lines at 431, count 435 to 445.
  auto rule = line(ui::Rect(15, heading->frame().maxY() + 15, w - 30, 1));
  scrollView_->addSubview(rule);

  bodyView_ = ui::TextView::create(ui::Rect(0, rule->frame().maxY(), w, 350));
  bodyView_->setEditable(false);
  bodyView_->setSelectable(false);
  bodyView_->setShowsVerticalScrollIndicator(false);
  bodyView_->setFont(ui::Font::systemFontOfSize(17));
  bodyView_->setTextContainerInset(ui::EdgeInsets{15, 15, 20, 7.5});
  bodyView_->setText(kBody);
  scrollView_->addSubview(bodyView_);

  auto prompt = centred(ui::Rect(0, bodyView_->frame().maxY() + 20, w, 9), kPrompt, 9, kDark);
  scrollView_->addSubview(prompt);
  const double shortY = prompt->frame().maxY() + 3;
  scrollView_->addSubview(line(ui::Rect(15, shortY, 100, 1)));
  // The mirror of the line before it: at a width of 320 the two run from 15 to 115 and from 205 to
  // 305.
  scrollView_->addSubview(line(ui::Rect(w - 15 - 100, shortY, 100, 1)));
  auto count = centred(ui::Rect(0, shortY + 1 + 3, w, 10), kCount, 10, ui::Color::rgb255(0x64, 0x64, 0x64));
  scrollView_->addSubview(count);

  const double voteY = count->frame().maxY() + 10;
  // The divider stands in the middle with a gap of 20 to the button on either side: at a width of
  // 320 the buttons span 80 to 140 and 180 to 240.
  scrollView_->addSubview(line(ui::Rect(w / 2, voteY, 1, 15)));
  auto good = voteButton(ui::Rect(w / 2 - 80, voteY, 60, 15), kGoodTitle, "good");
  // The contents lean towards the divider. This button's inset lies on the right of the image and
  // the other's on the left of the title, which parts picture and text by 10 in both.
  good->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::right);
  good->setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 10});
  auto bad = voteButton(ui::Rect(w / 2 + 20, voteY, 60, 15), kBadTitle, "cai");
  bad->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::left);
  bad->setTitleEdgeInsets(ui::EdgeInsets{0, 10, 0, 0});
  scrollView_->addSubview(good);
  scrollView_->addSubview(bad);

  // Framed last, because the height follows from the lowest button: votes from 455 to 470 give a
  // height of 490.
  scrollView_->setFrame(ui::Rect(0, 0, w, good->frame().maxY() + 20));
  view()->addSubview(scrollView_);

  auto self = sharedFromThisAs<SolveMethodVCtr>();
  // With a view height of 600 the bar spans 491 to 536, leaving 64 below it. Added after the
  // scroll view, it lies on top where the two overlap.
  callButton_ = ui::Button::create(ui::Rect(0, h - 45 - 64, w, 45));
  callButton_->setBackgroundColor(ContentLook::brandRed());
  callButton_->setTitleForState(kCallTitle, ui::ControlState::normal);
  callButton_->setTitleColorForState(ui::Color::whiteColor(), ui::ControlState::normal);
  callButton_->setImageForState(ui::Image::named("hujiao"), ui::ControlState::normal);
  callButton_->setImageEdgeInsets(ui::EdgeInsets{0, 0, 0, 10});
  callButton_->addTarget(self, &SolveMethodVCtr::cancelLogin, ui::ControlEvents::touchUpInside);
  view()->addSubview(callButton_);
}

void SolveMethodVCtr::butClick() {
  // The dismissal may release the last other owner of this page.
  auto protector = shared_from_this();
  dismissViewControllerAnimatedCompletion(true);
}

void SolveMethodVCtr::cancelLogin() {
  // The bar calls nobody: the page only shows the way to the hotline.
}
