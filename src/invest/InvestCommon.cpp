#include "invest/InvestCommon.h"

#include <cstdio>

#include "core/api/ServerAddress.h"
#include "core/widgets/PagedList.h"
#include "core/widgets/SJAvatarBrowser.h"
#include "platform/base/value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ImageViewWebCache.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageHUD.h"
#include "platform/ui/Screen.h"

namespace InvestCommon {

ui::Rect scaledRect(double x, double y, double width, double height) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  if (screen.height <= 480) return ui::Rect(x, y, width, height);
  const double sx = screen.width / 320;
  const double sy = screen.height / 568;
  return ui::Rect(x * sx, y * sy, width * sx, height * sy);
}

bool isSuccess(const Json& answer) {
  return PagedList::isSuccess(answer);
}

std::string failureText(const Json& answer, const char* fallback) {
  // An empty message would put up an empty overlay.
  std::string message = PagedList::messageOf(answer, fallback);
  return message.empty() ? fallback : message;
}

void showFailure(const Json& answer, const char* fallback) {
  ui::MessageHUD::showErrorWithStatus(failureText(answer, fallback));
}

bool isTimeout(const net::HttpError& error) {
  return error.localizedDescription == kTimeoutDescription;
}

void showTimeoutAlert() {
  ui::AlertView::create(kTimeoutTitle, kTimeoutMessage, {}, kTimeoutButton)->show();
}

std::string countdownText(long seconds) {
  char text[96];
  std::snprintf(text, sizeof text, "%ld天%ld时%ld分%ld秒", seconds / 86400, seconds % 86400 / 3600,
                seconds % 86400 % 3600 / 60, seconds % 86400 % 3600 % 60);
  return text;
}

void loadServerImage(const std::shared_ptr<ui::ImageView>& view, std::string_view path) {
  const std::string address = absoluteServerAddress(path);
  if (address.empty()) return;
  ui::ImageViewWebCache::setImageWithURL(view, address);
}

std::shared_ptr<ui::ImageView> enlargeablePicture(const ui::Rect& frame, std::string_view path,
                                                  ui::ContentMode contentMode) {
  auto picture = ui::ImageView::create(frame);
  picture->setContentMode(contentMode);
  picture->setUserInteractionEnabled(true);
  std::weak_ptr<ui::ImageView> weak = picture;
  picture->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
    if (auto tapped = weak.lock()) SJAvatarBrowser::showImage(tapped);
  }));
  loadServerImage(picture, path);
  return picture;
}

std::shared_ptr<ui::Label> paragraphLabel(const std::string& content, const ui::Color& color, double x,
                                          double y, double width) {
  auto label = ui::Label::create(ui::Rect(x, y, width, 500));
  label->setTextColor(color);
  label->setNumberOfLines(0);
  label->setFont(ui::Font::systemFontOfSize(12));
  ui::AttributedString text("       " + content);
  text.addLineSpacing(9, ui::Range{0, text.length()});
  label->setAttributedText(text);
  label->sizeToFit();
  return label;
}

double layoutDescription(const std::shared_ptr<ui::View>& container, const Json& entries, double top,
                         double x, const ui::Color& textColor) {
  const double screenWidth = ui::Screen::main().bounds().width();
  double bottom = top;
  for (const auto& entry : base::listOf(entries)) {
    if (base::intValue(entry, "content_type") == 0) {
      auto label =
          paragraphLabel(base::textOf(entry, "content"), textColor, x, bottom + 20, screenWidth - 2 * x);
      container->addSubview(label);
      bottom = label->frame().maxY();
    } else {
      auto picture = enlargeablePicture(ui::Rect(x, bottom, screenWidth - 30, 210),
                                        base::textOf(entry, "content"), ui::ContentMode::scaleToFill);
      container->addSubview(picture);
      bottom = picture->frame().maxY();
    }
  }
  return bottom;
}

}  // namespace InvestCommon
