/*
 * Turns server answers, errors and loan data into overlays and laid-out views for the investing
 * screens. Nothing here keeps state: the client made by send lives in the caller's pointer, and
 * views are handed back or added to the container passed in. The layout helpers chain by
 * coordinates. layoutProfile returns the left edge, row top and caption size that placeValues
 * needs to line values up with captions, and layoutDescription takes a top edge and returns the
 * bottom reached, so a caller can go on below it. Frames of measured labels are therefore final
 * before the next view is placed.
 */
#include "invest/InvestCommon.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "core/api/NetWorkClient.h"
#include "core/api/ServerAddress.h"
#include "core/api/ServerReply.h"
#include "core/widgets/HudShortcuts.h"
#include "core/widgets/PagedList.h"
#include "core/widgets/SJAvatarBrowser.h"
#include "platform/base/value.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/text/AttributedString.h"
#include "platform/ui/text/Font.h"
#include "platform/ui/text/TextMeasure.h"
#include "platform/ui/views/GestureRecognizer.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/web/ImageViewWebCache.h"

namespace InvestCommon {

// The two axes scale independently, so proportions change with the screen's shape. On a screen of
// 640 by 1136 both factors are 2 and (10, 20, 100, 40) becomes (20, 40, 200, 80); at a height of
// 480 or less the same frame comes back as given.
ui::Rect scaledRect(double x, double y, double width, double height) {
  const ui::Size screen = ui::Screen::main().bounds().size;
  if (screen.height <= 480) return ui::Rect(x, y, width, height);
  const double sx = screen.width / 320;
  const double sy = screen.height / 568;
  return ui::Rect(x * sx, y * sy, width * sx, height * sy);
}

void showFailure(const Json& answer, const char* fallback) {
  ui::MessageHUD::showErrorWithStatus(ServerReply::messageOf(answer, fallback));
}

// The match is on the description's exact text, so an error worded differently counts as an
// ordinary failure even if time ran out.
bool isTimeout(const net::HttpError& error) {
  return error.localizedDescription == net::kTimedOutDescription;
}

void showTimeoutAlert() {
  ui::AlertView::create(kTimeoutTitle, kTimeoutMessage, {}, kTimeoutButton)->show();
}

// The delegate is handed over only when the client is created. Later calls reuse that client and
// ignore the delegate argument, so one client pointer must not be shared between screens that
// expect their own answers.
void send(std::shared_ptr<NetWorkClient>& client, const std::weak_ptr<HTTPClientDelegate>& delegate,
          const Params& parameters) {
  if (!client) {
    client = NetWorkClient::create();
    client->setDelegate(delegate);
  }
  client->requestGetWithParameters("/app/services", parameters);
}

void endWithoutNetwork(const std::shared_ptr<ui::View>& view) {
  HudShortcuts::hideHUDForView(view);
  ui::MessageHUD::showErrorWithStatus(ServerReply::kNoNetwork);
}

// The alert is reserved for time-outs; any other error just removes the overlay and leaves the
// user without a message from here.
void endWithFailure(const std::shared_ptr<ui::View>& view, const net::HttpError& error) {
  if (isTimeout(error)) showTimeoutAlert();
  HudShortcuts::hideHUDForView(view);
}

// Each unit works on the remainder of the larger one: 93784 seconds leave 7384 after one day, 184
// after two hours, and give "1天2时3分4秒". Days are not capped. Division truncates toward zero, so a
// negative count puts a minus sign on each nonzero part; callers that want an ended text must test
// for it first.
std::string countdownText(long seconds) {
  char text[96];
  std::snprintf(text, sizeof text, "%ld天%ld时%ld分%ld秒", seconds / 86400, seconds % 86400 / 3600,
                seconds % 86400 % 3600 / 60, seconds % 86400 % 3600 % 60);
  return text;
}

// An empty address means the path was refused; the view then keeps whatever picture it already
// has.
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
  // The picture owns the recognizer and the recognizer owns this closure, so a strong pointer here
  // would form a cycle and the picture would never be freed.
  std::weak_ptr<ui::ImageView> weak = picture;
  picture->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
    if (auto tapped = weak.lock()) SJAvatarBrowser::showImage(tapped);
  }));
  loadServerImage(picture, path);
  return picture;
}

std::shared_ptr<ui::ScrollView> pageScrollView(const std::shared_ptr<ui::View>& page) {
  auto scrollView = ui::ScrollView::create(page->bounds());
  scrollView->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  return scrollView;
}

std::shared_ptr<ui::Label> headingLabel(const std::string& text, double x, double y, double boxWidth) {
  auto label = ui::Label::create();
  label->setText(text);
  label->setTextColor(ui::Color::blackColor());
  label->setFont(ui::Font::systemFontOfSize(14));
  // The measurement reads the label's font, so the font has to be set before this point.
  const ui::Size size =
      ui::TextMeasure::boundingRectWithSize(text, label->font(), ui::Size{boxWidth, 300}).size;
  label->setFrame(ui::Rect(x, y, size.width, size.height));
  return label;
}

std::shared_ptr<ui::Label> smallLabel(const std::string& text, const ui::Color& color,
                                      const ui::Rect& frame) {
  auto label = ui::Label::create(frame);
  label->setText(text);
  label->setTextColor(color);
  label->setFont(ui::Font::systemFontOfSize(12));
  return label;
}

// Needs at least one caption, since the first is dereferenced for the size, and a nonzero column
// count, since it divides. Every column after the first starts at half the screen, so only one or
// two columns stay apart.
ProfileGrid layoutProfile(const std::shared_ptr<ui::View>& container,
                          std::initializer_list<const char*> captions, int columns,
                          const ui::Color& captionColor, double boxWidth) {
  ProfileGrid grid;
  grid.personHeading = headingLabel("借款人基本资料:", 15, 20, boxWidth);
  container->addSubview(grid.personHeading);
  grid.left = grid.personHeading->frame().minX();
  const double bottom = grid.personHeading->frame().maxY();
  grid.top = bottom + 20;
  // Measured in the same 12-point font that smallLabel sets. A later caption longer than the first
  // gets no extra room.
  grid.caption = ui::TextMeasure::boundingRectWithSize(*captions.begin(), ui::Font::systemFontOfSize(12),
                                                       ui::Size{boxWidth, 300})
                     .size;
  const double half = ui::Screen::main().bounds().width() / 2;
  int i = 0;
  for (const char* text : captions) {
    const double x = i % columns == 0 ? grid.left : half;
    auto label = smallLabel(text, captionColor,
                            ui::Rect(x, grid.top + (grid.caption.height + 10) * (i / columns),
                                     grid.caption.width, grid.caption.height));
    label->setTag(10000 + i);
    container->addSubview(label);
    ++i;
  }
  // Rounds up so that a partly filled row counts: 5 captions in 2 columns give (5 + 1) / 2 = 3
  // rows.
  const int rows = (i + columns - 1) / columns;
  // The 40 covers the 20 points between the first heading and the grid as well as 20 below the
  // last row. With 3 rows of 14 points the heading sits at bottom + 42 + 20 + 40.
  grid.detailsHeading = headingLabel("借款详情:", grid.left,
                                     bottom + rows * grid.caption.height + (rows - 1) * 10 + 40, boxWidth);
  container->addSubview(grid.detailsHeading);
  return grid;
}

// Each entry points at the caller's own label pointer, which is overwritten with a new, still
// empty label to be filled later. The step of rowHeight + 10 equals that of layoutProfile, so rows
// stay level only if rowHeight is the grid's caption height. One call fills one column.
void placeValues(const std::shared_ptr<ui::View>& container,
                 std::initializer_list<std::shared_ptr<ui::Label>*> values, double left, double top,
                 double width, double rowHeight) {
  double y = top;
  for (auto* value : values) {
    *value = smallLabel("", ui::Color::blackColor(), ui::Rect(left, y, width, rowHeight));
    container->addSubview(*value);
    y += rowHeight + 10;
  }
}

std::shared_ptr<ui::Label> paragraphLabel(const std::string& content, const ui::Color& color, double x,
                                          double y, double width) {
  // The height of 500 is provisional; sizeToFit replaces it, and must come after the text, font
  // and line count are set.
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

// With top 100, a paragraph 50 points high runs from 120 to 170 and a picture after it from 170 to
// 380. The picture's width ignores x, so it matches the paragraphs' width only at x = 15.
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
