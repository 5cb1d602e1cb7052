#pragma once

#include <memory>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/TextField.h"

// The real-name form "实名认证": the legal name and the identity-card number, handed as they are to the
// escrow-account page that its button presents. Nothing of them is stored or logged.
class UserIDViewController : public ui::ViewController {
 public:
  static std::shared_ptr<UserIDViewController> create() { return make<UserIDViewController>(); }

  void viewDidLoad() override;
  void openAction();
  void butClick();
  void ControlAction();

  const std::shared_ptr<ui::TextField>& nameTF() const { return nameTF_; }
  const std::shared_ptr<ui::TextField>& IDTF() const { return IDTF_; }

 private:
  std::shared_ptr<ui::TextField> nameTF_;
  std::shared_ptr<ui::TextField> IDTF_;
};
