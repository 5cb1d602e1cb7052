/*
 * Answers every load, HTML load and reload with the same failure. All three go through fail, which
 * puts a label in the owner's view and posts the error to the main run loop; pageText reads that
 * label, so it is empty until the first request. The owner is held by reference and must outlive
 * the engine.
 */
#include "platform/host/web/UnavailableWebEngine.h"

#include <algorithm>
#include <utility>

#include "platform/base/RunLoop.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/views/Label.h"

namespace host {

UnavailableWebEngine::UnavailableWebEngine(ui::WebView& owner, std::string why)
    : owner_(owner), why_(std::move(why)), alive_(std::make_shared<bool>(true)) {}

void UnavailableWebEngine::load(const ui::URLRequest&) {
  fail();
}

void UnavailableWebEngine::loadHTML(const std::string&, const ui::URL&) {
  fail();
}

void UnavailableWebEngine::reload() {
  fail();
}

std::string UnavailableWebEngine::pageText() const {
  return label_ ? label_->text() : std::string();
}

void UnavailableWebEngine::evaluateScript(const std::string&,
                                          std::function<void(std::optional<std::string> answer)> done) {
  // The lambda holds nothing of the engine, so the answer still comes if the engine is gone by
  // then.
  if (done) base::RunLoop::main().post([done = std::move(done)] { done(std::nullopt); });
}

void UnavailableWebEngine::fail() {
  // Made at the first failure and kept; later ones only report again. A view 320 wide gives a
  // label of 288, and one under 32 wide gives 0, not a negative width.
  if (!label_) {
    constexpr double kMargin = 16;
    const ui::Rect bounds = owner_.bounds();
    label_ = ui::Label::create(ui::Rect(kMargin, kMargin, std::max(0.0, bounds.width() - 2 * kMargin),
                                        std::max(0.0, bounds.height() / 2)));
    label_->setText(std::string(kMessage) + "\n" + why_);
    label_->setFont(ui::Font::systemFontOfSize(15));
    label_->setTextColor(ui::Color::darkGrayColor());
    label_->setTextAlignment(ui::TextAlignment::center);
    label_->setNumberOfLines(0);
    owner_.addSubview(label_);
  }
  std::weak_ptr<bool> alive = alive_;
  // As a page's failure comes: after the call that asked for it, so a delegate set right after hears it.
  base::RunLoop::main().post([this, alive] {
    // The engine alone owns the flag, so an expired one means this and owner_ must not be touched.
    if (!alive.lock()) return;
    owner_.engineDidFailLoad(
        net::HttpError{ui::WebView::kWebKitErrorDomain, kCannotShowPages, kMessage, why_});
  });
}

}  // namespace host
