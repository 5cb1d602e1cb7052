#pragma once

#include <array>
#include <memory>

#include "borrow/LoanApplicationForm.h"
#include "core/widgets/PlaceholderTextView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/Control.h"
#include "platform/ui/views/TextField.h"
#include "platform/ui/views/View.h"

// The guarantee form of the loan application: a personal guarantee (how many guarantors and what they
// can bear) or an enterprise guarantor, on two tabs; only the visible tab is checked and sent.
class GuaranteeViewController : public LoanApplicationForm {
 public:
  static constexpr const char* kTitle = "保证担保";

  static std::shared_ptr<GuaranteeViewController> create();

  void viewDidLoad() override;

  // Tab buttons carry tags 0 (个人) and 1 (企业), count toggles 0 to 2.
  void clike(ui::Button& sender);
  void clikes(ui::Button& sender);
  void controlAction();
  void tijiao();
  void back();

  bool isPersonalTab() const { return !PersonalGuaranteeView_->isHidden(); }
  int selectedCount() const { return selectedCount_; }
  const std::shared_ptr<PlaceholderTextView>& GuaranteeAbilityToDescribe() const {
    return GuaranteeAbilityToDescribe_;
  }
  const std::shared_ptr<ui::TextField>& AnEnterpriseName() const { return AnEnterpriseName_; }
  const std::shared_ptr<ui::TextField>& contact() const { return contact_; }
  const std::shared_ptr<ui::TextField>& Legalrepresentative() const { return Legalrepresentative_; }
  const std::shared_ptr<PlaceholderTextView>& EnterpriseBasicSituation() const {
    return EnterpriseBasicSituation_;
  }

 private:
  void initNVC();
  void createUI();
  void createPersonalPanel();
  void createEnterprisePanel();
  void selectTab(bool personal);

  std::shared_ptr<ui::Control> background_;
  std::shared_ptr<ui::Button> PersonalGuaranteeButton_;
  std::shared_ptr<ui::Button> EnterpriseGuarantee_;
  std::shared_ptr<ui::View> PersonalGuaranteeView_;
  std::shared_ptr<ui::View> EnterpriseGuaranteeView_;
  std::array<std::shared_ptr<ui::Button>, 3> countButtons_;
  int selectedCount_ = 0;
  std::shared_ptr<PlaceholderTextView> GuaranteeAbilityToDescribe_;
  std::shared_ptr<ui::TextField> AnEnterpriseName_;
  std::shared_ptr<ui::TextField> contact_;
  std::shared_ptr<ui::TextField> Legalrepresentative_;
  std::shared_ptr<PlaceholderTextView> EnterpriseBasicSituation_;
};
