#pragma once

#include <memory>

#include "invest/RecordListPage.h"

// The user's dealings on the transfer market as pages of the investment records: a tap opens the
// transfer's detail with the loan the claim belongs to.
class ClaimRecordPage : public RecordListPage {
 public:
  using RecordListPage::RecordListPage;

 protected:
  void didSelectRow(const RecordRow& row) override;
};

// The claims the user offered for transfer ("2005").
class TranslateYouVCtr : public ClaimRecordPage {
 public:
  TranslateYouVCtr() : ClaimRecordPage(RecordKinds::kTranslateYou) {}
  static std::shared_ptr<TranslateYouVCtr> create() { return make<TranslateYouVCtr>(); }
};

// The claims the user bought or is buying ("2006").
class TranslateMeVCtr : public ClaimRecordPage {
 public:
  TranslateMeVCtr() : ClaimRecordPage(RecordKinds::kTranslateMe) {}
  static std::shared_ptr<TranslateMeVCtr> create() { return make<TranslateMeVCtr>(); }
};
