#pragma once

#include "core/api/ServerReply.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "core/api/HTTPClientDelegate.h"
#include "platform/base/Json.h"
#include "platform/net/HttpError.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/graphics/Geometry.h"
#include "platform/ui/views/View.h"

class NetWorkClient;

namespace ui {
class ScrollView;
class ImageView;
class Label;
class View;
}  // namespace ui

// What the investing screens share: the design-canvas scaling, the reading of an answer's outcome,
// the failure overlays, and the loan-description blocks of the information pages.
namespace InvestCommon {

inline constexpr const char* kTimeoutTitle = "网速不给力啊";
inline constexpr const char* kTimeoutMessage = "网络不良，请检查网络设置";
inline constexpr const char* kTimeoutButton = "退出";
inline constexpr const char* kEnded = "已结束";

// A frame drawn on the 320 × 568 design canvas, stretched to the main screen when it is taller than
// 480 points; small screens use the design points as they are.
ui::Rect scaledRect(double x, double y, double width, double height);

// The message overlay's error form with the answer's message.
void showFailure(const Json& answer, const char* fallback = ServerReply::kServerBusy);
bool isTimeout(const net::HttpError& error);
// The one alert a screen shows for a time-out; its single button only closes it.
void showTimeoutAlert();

// Sends an API request through the screen's one client, made on first use with the screen as its
// delegate.
void send(std::shared_ptr<NetWorkClient>& client, const std::weak_ptr<HTTPClientDelegate>& delegate,
          const Params& parameters);
// The failure callbacks of the screens that show a progress overlay: it goes, and an unreachable
// network says so, a time-out puts up its alert.
void endWithoutNetwork(const std::shared_ptr<ui::View>& view);
void endWithFailure(const std::shared_ptr<ui::View>& view, const net::HttpError& error);

// "%ld天%ld时%ld分%ld秒" of a count of seconds, by whole days, hours, minutes and seconds.
std::string countdownText(long seconds);

// A picture whose path the server gives, loaded through the image cache without a placeholder. Only a
// path that can stay on the API server is joined to its address; anything else loads nothing.
void loadServerImage(const std::shared_ptr<ui::ImageView>& view, std::string_view path);

// A picture of a server path in `frame`, which a tap shows enlarged in the image viewer.
std::shared_ptr<ui::ImageView> enlargeablePicture(const ui::Rect& frame, std::string_view path,
                                                  ui::ContentMode contentMode);

// The scroll view of an information page, as large as the page and following its size; the page adds
// it once its content is laid out.
std::shared_ptr<ui::ScrollView> pageScrollView(const std::shared_ptr<ui::View>& page);

// A heading of the project pages: black, the system font of 14 points, sized to its text measured in
// a box `boxWidth` wide.
std::shared_ptr<ui::Label> headingLabel(const std::string& text, double x, double y, double boxWidth);
// A one-line label of the system font of 12 points.
std::shared_ptr<ui::Label> smallLabel(const std::string& text, const ui::Color& color,
                                      const ui::Rect& frame = {});

// The fixed part of a project page: the heading "借款人基本资料:" at (15, 20), the captions in `columns`
// columns (the second at half the screen's width) one caption height and 10 points apart, tagged from
// 10000, and the heading "借款详情:" 40 points under the last row. Captions take the size of the first.
struct ProfileGrid {
  std::shared_ptr<ui::Label> personHeading;
  std::shared_ptr<ui::Label> detailsHeading;
  double left = 0;  // of the headings and the first column
  double top = 0;   // of the first row
  ui::Size caption;
};
ProfileGrid layoutProfile(const std::shared_ptr<ui::View>& container,
                          std::initializer_list<const char*> captions, int columns,
                          const ui::Color& captionColor, double boxWidth);
// Black value labels of 12 points, one under the other from `top`, each on its caption's row.
void placeValues(const std::shared_ptr<ui::View>& container,
                 std::initializer_list<std::shared_ptr<ui::Label>*> values, double left, double top,
                 double width, double rowHeight);

// A paragraph of a loan description: seven leading spaces, any number of lines, the system font of 12
// points, a line spacing of 9; laid out `width` wide at (x, y) and sized to fit.
std::shared_ptr<ui::Label> paragraphLabel(const std::string& content, const ui::Color& color, double x,
                                          double y, double width);

// Lays out loan-description entries ("content_type" 0 a paragraph, anything else a picture) one under
// the other in `container`, starting at `top`, left edge `x`: a paragraph 20 points below what precedes
// it, a picture (W − 30 by 210, stretched, enlarged on a tap) right at it. Returns the bottom edge of
// the last entry, or `top` when there is none.
double layoutDescription(const std::shared_ptr<ui::View>& container, const Json& entries, double top,
                         double x, const ui::Color& textColor);

}  // namespace InvestCommon
