#pragma once

#include <memory>
#include <vector>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/CheckBox.h"
#include "platform/ui/views/Switch.h"
#include "platform/ui/views/TextSwitch.h"

// A form of the platform's toggles: the check box "接受条款", a text switch ("开启自动投标" while off,
// "关闭自动投标" while on), a plain switch "推送" and a switch "自动投标" under a transparent button that
// takes its taps, as the client's account tab lays its auto-bid switch out. The driver's and the script's
// tests use it.
namespace demo {

class FormController : public ui::ViewController, public ui::CheckBoxDelegate {
 public:
  static std::shared_ptr<FormController> create() { return ui::ViewController::make<FormController>(); }
  void viewDidLoad() override;
  void didSelectedCheckBoxChecked(ui::CheckBox& checkBox, bool checked) override;

  std::shared_ptr<ui::CheckBox> box;
  std::shared_ptr<ui::TextSwitch> textSwitch;
  std::shared_ptr<ui::Switch> plain;
  std::shared_ptr<ui::Switch> guarded;
  std::shared_ptr<ui::Button> cover;
  // What the check box's delegate heard, and the taps the cover took.
  std::vector<bool> heard;
  int coverTaps = 0;
};

}  // namespace demo
