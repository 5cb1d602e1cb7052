#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Json.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/graphics/Color.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/NavigationItem.h"

// What the login, registration, recovery and lock screens share: their red look, their back item and
// the way they read a reply.
namespace UserScreenKit {

inline constexpr const char* kAgreementTitle = "《青岚贷会员服务协议》";
// A password that the field cipher could not encipher is never sent, not even empty.
inline constexpr const char* kEncryptionFailed = "密码加密失败,请重试";
inline constexpr const char* kServicesPath = "/app/services";

ui::Color brandRed();

// The bar of the screen's navigation controller in the flat red look with white "Arial-BoldMT" 18
// titles, and the screen's view in the same red.
void applyRedLook(ui::ViewController& screen);
// The left item: the white "nav_back" arrow.
std::shared_ptr<ui::BarButtonItem> backItem(ui::BarButtonItem::Action action, int tag = 0);

// Characters as the user counts them: a Chinese character is one, and spaces count.
std::size_t characterCount(const std::string& text);

// The white main button of the red screens: a red "Arial-BoldMT" 20 title, corners of 2.5.
std::shared_ptr<ui::Button> mainButton(ui::Rect frame, const std::string& title);
// A white "Arial-BoldMT" 14 text link aligned as given.
std::shared_ptr<ui::Button> linkButton(ui::Rect frame, const std::string& title,
                                       ui::ContentHorizontalAlignment alignment);
// A white box with corners of 2.5 that clips the input rows it holds.
std::shared_ptr<ui::View> inputBox(ui::Rect frame);
// A 1-point #CBCBCB line between input rows.
std::shared_ptr<ui::View> separator(ui::Rect frame);

// The shake of a wrong entry: 10 points either way, three times in 0.06-second swings. Only the layer
// moves; the view's frame stays.
void shake(ui::View& view);

// A clear control over the whole view, behind everything added later, whose tap closes the keyboard.
std::shared_ptr<ui::Control> addBackgroundControl(ui::View& view, ui::Control::Action action);
// Every text input directly inside `container` resigns first responder.
void resignTextInputsIn(ui::View& container);

}  // namespace UserScreenKit
