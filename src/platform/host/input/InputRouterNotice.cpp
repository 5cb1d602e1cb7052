// The router's notice of refused typing: what it says of what was held back, and what it quotes.
#include "platform/host/input/InputRouter.h"

#include <functional>
#include <utility>

#include "platform/base/NotificationCenter.h"
#include "platform/base/Text.h"
#include "platform/host/input/InputRouterInternal.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/views/Keyboard.h"

namespace host {

using router_internal::keyboardTypeOf;

namespace {

// The notice's reply button goes back to the router that raised it, as long as it is there.
class RefusalAnswer : public ui::AlertViewDelegate {
 public:
  explicit RefusalAnswer(std::function<void()> answered) : answered_(std::move(answered)) {}
  void alertViewWillDismissWithButtonIndex(ui::AlertView&, int) override { answered_(); }

 private:
  std::function<void()> answered_;
};

// A refused character as the notice names it: a blank between quotes reads as nothing at all.
std::string named(const std::string& character) {
  if (character == " " || character == "\u3000") return "空格";
  return "“" + character + "”";
}

// What an input of a keyboard type takes, said without quoting what it refused; empty for the letters,
// which take any text.
std::string whatItTakes(ui::KeyboardType type) {
  switch (type) {
    case ui::KeyboardType::numberPad:
      return "这一栏只收数字";
    case ui::KeyboardType::decimalPad:
      return "这一栏只收数字和小数点";
    case ui::KeyboardType::phonePad:
      return "这一栏只收数字和+*#";
    default:
      return {};
  }
}

}  // namespace

std::shared_ptr<ui::AlertView> InputRouter::refusalNotice() const {
  if (!refusal_) return nullptr;
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    if (alert == refusal_) return refusal_;
  }
  return nullptr;
}

void InputRouter::refuseTyping(const ui::View& input, const std::string& refused, const std::string& notTyped,
                               std::size_t bound) {
  if (!refusalNotice()) {
    firstRefused_ = refused;
    refusedBound_ = bound;
    notTypedCount_ = 0;
    nulsNotTyped_ = 0;
    moreNotTyped_ = false;
    refusedSecret_ = false;
    refusal_ = ui::AlertView::create("没有输入", "", {}, std::string("好"));
    refusalDelegate_ = std::make_shared<RefusalAnswer>([this] { refusalAnswered(); });
    refusal_->setDelegate(refusalDelegate_);
    refusedInput_ = std::const_pointer_cast<ui::View>(input.shared_from_this());
  }
  // Typing aimed at a password field, or a notice about one, or typing that began in one, quotes nothing
  // typed.
  if (isPasswordField(input) || passwordRun_) refusedSecret_ = true;
  if (auto standing = refusedInput_.lock(); standing && isPasswordField(*standing)) refusedSecret_ = true;
  // The notice names the one character refused and counts the rest, with what a paste never brought:
  // what was typed may be a password typed into the wrong input.
  notTypedCount_ += base::characterCount(notTyped) + std::exchange(pasteLeftOut_, 0) + pasteNuls_;
  nulsNotTyped_ += std::exchange(pasteNuls_, 0);
  moreNotTyped_ = std::exchange(pasteMoreLeftOut_, false) || moreNotTyped_;
  // Where the host stopped reading a paste, the count is a floor: "N多" is "more than N".
  const std::string more = moreNotTyped_ ? "多" : "";
  const std::string count = std::to_string(notTypedCount_) + more;
  const std::string what = refusedBound_ > 0 ? "这一栏最多收" + std::to_string(refusedBound_) + "个字"
                                             : "这一栏不收" + named(firstRefused_);
  const std::size_t cut = notTypedCount_ - nulsNotTyped_;
  const std::string nuls = std::to_string(nulsNotTyped_) + "个空字符（NUL）";
  if (firstRefused_.empty() && nulsNotTyped_ == 0) {
    refusal_->setMessage("粘贴的文字太长，最后" + count + "个字没有输入。");
  } else if (firstRefused_.empty() && cut == 0) {
    refusal_->setMessage("粘贴的文字里有" + nuls + "，没有输入。");
  } else if (firstRefused_.empty()) {
    refusal_->setMessage("粘贴的文字太长，最后" + std::to_string(cut) + more + "个字没有输入；另有" + nuls +
                         "也没有输入。");
  } else if (refusedSecret_) {
    const std::string takes = whatItTakes(keyboardTypeOf(input));
    if (refusedBound_ > 0) {
      refusal_->setMessage(what + "，多出的字符没有输入。");
    } else if (!takes.empty()) {
      refusal_->setMessage(takes + "，刚才输入的字符没有输入。");
    } else {
      refusal_->setMessage("这一栏不收刚才输入的字符，它们没有输入。");
    }
  } else if (refusedBound_ > 0) {
    refusal_->setMessage(what + "，多出的" + count + "个字没有输入。");
  } else if (notTypedCount_ <= 1) {
    refusal_->setMessage(what + "，它没有输入。");
  } else {
    refusal_->setMessage(what + "，它和另外" + std::to_string(notTypedCount_ - 1) + more +
                         "个字都没有输入。");
  }
  refusal_->show();
  // A form showing figures of its text learns that the text is not what was typed.
  base::NotificationCenter::defaultCenter().post(ui::Keyboard::kTypingRefusedNotification,
                                                 static_cast<const ui::View*>(&input),
                                                 std::const_pointer_cast<ui::View>(input.shared_from_this()));
}

void InputRouter::refusalAnswered() {
  auto input = std::exchange(refusedInput_, {}).lock();
  base::NotificationCenter::defaultCenter().post(ui::Keyboard::kTypingRefusalAnsweredNotification,
                                                 static_cast<const ui::View*>(input.get()), input);
}

std::shared_ptr<ui::AlertView> InputRouter::standingNotice() const {
  if (auto notice = refusalNotice()) return notice;
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    if (pasteFailure_ && alert == pasteFailure_) return pasteFailure_;
  }
  return nullptr;
}

}  // namespace host
