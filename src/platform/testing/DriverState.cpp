// What the driver reads of the application: the controller in front, the alerts and sheets, the
// overlays' messages, and the screen painted to a picture.
#include "platform/testing/Driver.h"

#include <algorithm>
#include <filesystem>

#include "platform/render/Screenshot.h"
#include "platform/testing/DriverReport.h"
#include "platform/ui/controllers/ActionSheet.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controllers/MessageHUD.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controllers/Window.h"
#include "platform/ui/graphics/Screen.h"
#include "platform/ui/views/ProgressHUD.h"

namespace testing {

// Windows are searched from the last to the first, and those without a root controller are
// skipped, so an overlay window of that kind does not hide the controller beneath it. Null when no
// window has one.
std::shared_ptr<ui::ViewController> Driver::topController() const {
  auto ws = windows();
  for (auto it = ws.rbegin(); it != ws.rend(); ++it)
    if ((*it)->rootViewController()) return (*it)->visibleViewController();
  return nullptr;
}

// Alerts come first, then action sheets, whatever order they appeared in. A sheet's message stays
// empty, and each entry carries its own on-screen flag, so being listed is not the same as being
// visible.
std::vector<AlertInfo> Driver::alerts() const {
  std::vector<AlertInfo> out;
  for (auto& alert : ui::AlertView::visibleAlerts()) {
    AlertInfo info;
    info.title = alert->title();
    info.message = alert->message();
    for (int i = 0; i < alert->numberOfButtons(); ++i) info.buttons.push_back(alert->buttonTitleAtIndex(i));
    info.onScreen = alert->isVisible();
    out.push_back(std::move(info));
  }
  for (auto& sheet : ui::ActionSheet::visibleActionSheets()) {
    AlertInfo info;
    info.title = sheet->title();
    for (int i = 0; i < sheet->numberOfButtons(); ++i) info.buttons.push_back(sheet->buttonTitleAtIndex(i));
    info.onScreen = sheet->isVisible();
    info.isActionSheet = true;
    out.push_back(std::move(info));
  }
  return out;
}

std::vector<std::string> Driver::hudMessages() const {
  // Both overlays' records, merged by the time they were shown.
  struct Shown {
    double at;
    std::string text;
  };
  std::vector<Shown> shown;
  // One record can give two entries with the same time, the label and then its details; empty
  // texts are dropped.
  for (const auto& record : ui::ProgressHUD::history()) {
    if (!record.labelText.empty()) shown.push_back({record.shownAt, record.labelText});
    if (!record.detailsLabelText.empty()) shown.push_back({record.shownAt, record.detailsLabelText});
  }
  for (const auto& record : ui::MessageHUD::history())
    if (!record.text.empty()) shown.push_back({record.shownAt, record.text});
  // The sort must be stable: equal times keep the order of insertion, so a label stays ahead of
  // its details. With "A" and "B" from one record at 2.0 and "C" at 1.0, the result is C, A, B.
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.at < b.at; });
  std::vector<std::string> out;
  for (auto& s : shown) out.push_back(std::move(s.text));
  return out;
}

// Returns the path actually written, or an empty string on failure. With the output folder "out",
// "shots/a.png" becomes "out/shots/a.png"; an absolute path is used as given.
std::string Driver::snapshot(const std::string& path) const {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(DriverReport::outputDir()) / p;
  // The error code keeps a failed folder creation from throwing. It is not read, since the write
  // below then fails and reports the path.
  std::error_code ec;
  std::filesystem::create_directories(p.parent_path(), ec);
  if (!render::writeScreenPNG(windows(), p.string(), ui::Screen::main().scale())) {
    DriverFailure() << "snapshot: cannot write " << p.string();
    return {};
  }
  return p.string();
}

}  // namespace testing
