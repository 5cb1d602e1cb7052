/*
 * Answers visits to the partner's pages, choosing the page by path. A money step shows a form when
 * visited and judges it when posted, ending in a redirect to the result page. Ciphered address
 * values go into the form's hidden fields as they came, so the post deciphers them again and no
 * session is kept between the two requests. StepVisit gathers what a step may read: raw fields,
 * deciphered values, the partner data and answers looked up by request code. Deciphering has to
 * come before the step function, because the plain values are empty until then.
 */
#include "server-standin/PartnerPages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/value.h"
#include "server-standin/FieldDecipher.h"
#include "server-standin/PageHtml.h"
#include "server-standin/Server.h"
#include "server-standin/Signing.h"

namespace standin {
namespace {

// Each of these paths down to the robot's serves both as the form's target and as the match in
// visit, so a post returns to the step that drew the form.
constexpr const char* kRecharge = "/front/account/submitRechargeApp";
constexpr const char* kWithdrawal = "/front/account/submitWithdrawalApp";
constexpr const char* kBid = "/front/invest/confirmInvestApp";
constexpr const char* kClaim = "/front/debt/auctionApp";
constexpr const char* kEscrow = "/front/account/createAcct";
constexpr const char* kRobot = "/front/account/saveOrUpdateRobot";
constexpr const char* kArticle = "/front/wealthinfomation/appNewDetails";
constexpr const char* kBankLimit = "/app/bankLimit";
constexpr const char* kWithdrawalRules = "/app/withdrawalRulesApp";

// The size is written out by hand. An eleventh entry does not compile until it is raised, and a
// size larger than the list leaves null pointers that titleOf would compare with.
constexpr std::array<std::pair<const char*, const char*>, 10> kTitles = {{
    {kEscrow, "开通托管账户"},
    {kRobot, "自动投标"},
    {kRecharge, "充值"},
    {kWithdrawal, "取现"},
    {kBid, "投标确认"},
    {kClaim, "债权购买"},
    {kArticle, "资讯详情"},
    {kBankLimit, "银行限额"},
    {kWithdrawalRules, "取现规则"},
    {Server::kResultPath, "结果"},
}};

// A body of exactly 16384 bytes is still read; one byte more makes readForm refuse the whole form.
constexpr std::size_t kMaxFormBytes = 16 * 1024;
constexpr std::size_t kMaxFormFields = 32;
// Amounts beyond this many whole digits are no amount a person types.
constexpr std::size_t kMaxWholeDigits = 12;
// Money is counted in hundredths of a yuan: the limit is 5000, so "50" passes and "49.99", which
// is 4999, is refused.
constexpr std::int64_t kLowestRechargeCents = 50 * 100;
// Rates use the same scale, in hundredths of a percent: 3600 stands for 36 percent.
constexpr std::int64_t kHighestRateHundredths = 36 * 100;

using Fields = std::map<std::string, std::string>;

// A missing key and an empty value look alike here. Code that must tell them apart, such as
// decipher and carried, asks the map itself.
std::string valueIn(const Fields& fields, const std::string& key) {
  const auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

// Empty text is not a number. The comparison with '0' and '9' keeps the result independent of the
// locale.
bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal amount with at most two places ("050", "100.5") in hundredths; nothing for any other text.
std::optional<std::int64_t> hundredthsOf(std::string_view text) {
  // Without a point, substr up to npos takes the whole text, so "100" has the whole part "100" and
  // no places.
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view places =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (!isDigits(whole) || whole.size() > kMaxWholeDigits) return std::nullopt;
  // A point must be followed by one or two digits, so "5." and "5.123" are refused. The check
  // above already refuses ".5" and "-5", whose whole part is not made of digits.
  if (point != std::string_view::npos && (places.empty() || places.size() > 2 || !isDigits(places))) {
    return std::nullopt;
  }
  // "100.5" runs 1, 10, 100, then 10000, and ends at 10050. Twelve whole digits give less than 10
  // to the power of 14, far within 64 bits.
  std::int64_t value = 0;
  for (const char c : whole) value = value * 10 + (c - '0');
  value *= 100;
  // A single place counts tenths, so the 5 of "0.5" adds 50 and not 5.
  if (places.size() >= 1) value += (places[0] - '0') * 10;
  if (places.size() == 2) value += places[1] - '0';
  return value;
}

// An amount of the stand-in's answers, which may be a number or a text grouped with commas.
std::int64_t hundredthsIn(const Json& object, std::string_view key) {
  // The grouping commas go first, because hundredthsOf refuses them: "1,234.50" becomes "1234.50"
  // and then 123450.
  std::string text = base::textOf(object, key);
  std::erase(text, ',');
  if (const auto exact = hundredthsOf(text)) return *exact;
  // Reached for text hundredthsOf does not take, such as one with three places. Half a unit is
  // added before the conversion to a whole number, for rounding: 1.236 gives 123.6 and then 124.1.
  return base::saturatedInt64(base::doubleValue(object, key) * 100 + 0.5);
}

// Takes whole yuan. 50000 becomes "5万", while 15000 is no multiple of 10000 and stays "15000元".
// The test for more than zero keeps 0 as "0元".
std::string limitText(std::int64_t yuan) {
  if (yuan > 0 && yuan % 10000 == 0) return std::to_string(yuan / 10000) + "万";
  return std::to_string(yuan) + "元";
}

// Decodes UTF-8 without validating it, relying on text that has been checked, as readForm does for
// form values.
std::vector<char32_t> codePointsOf(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E4 B8 AD it keeps 4, and the next bytes make it 0x138 and then 0x4E2D.
    char32_t cp = length == 1 ? byte : byte & (0x3F >> (length - 1));
    // The second condition stops at the end of the text when the last character is cut short.
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    out.push_back(cp);
    i += length;
  }
  return out;
}

// A legal name as the escrow partner takes it: two to fifteen Chinese characters, "·" between parts.
bool isLegalName(std::string_view text) {
  // Length is counted in characters, not bytes, since a Chinese character takes three bytes or
  // more. The size test must come first: front and back need a vector that is not empty.
  const auto points = codePointsOf(text);
  if (points.size() < 2 || points.size() > 15 || points.front() == U'·' || points.back() == U'·')
    return false;
  return std::all_of(points.begin(), points.end(),
                     [](char32_t c) { return (c >= 0x4E00 && c <= 0x9FFF) || c == U'·'; });
}

// A resident identity-card number: seventeen digits of region, birth date and sequence, then the check
// character of the weighted sum modulo 11.
bool isIdentityNumber(std::string_view text) {
  // The length test comes first, so the fixed positions below exist. Positions 6 to 13 hold the
  // birth date as year, month and day.
  if (text.size() != 18 || !isDigits(text.substr(0, 17))) return false;
  const int month = (text[10] - '0') * 10 + (text[11] - '0');
  const int day = (text[12] - '0') * 10 + (text[13] - '0');
  const int century = (text[6] - '0') * 10 + (text[7] - '0');
  if (century < 19 || century > 20 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  static constexpr std::array<int, 17> kWeights = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  static constexpr std::string_view kChecks = "10X98765432";
  // The remainder picks the check character by position: a sum of 167 leaves 2 when divided by 11,
  // and position 2 of the table is 'X'.
  int sum = 0;
  for (std::size_t i = 0; i < 17; ++i) sum += (text[i] - '0') * kWeights[i];
  // A typed lower-case x counts as the capital one in the table.
  const char last = text[17] == 'x' ? 'X' : text[17];
  return kChecks[static_cast<std::size_t>(sum % 11)] == last;
}

bool isMobileNumber(std::string_view text) {
  return text.size() == 11 && text.front() == '1' && isDigits(text);
}

// A bank card number of 16 to 19 digits, blanks between groups allowed, passing the Luhn check.
bool isCardNumber(std::string_view text) {
  // Works on a copy without blanks, so the length limits count digits and not the typed grouping.
  std::string digits(text);
  std::erase(digits, ' ');
  if (digits.size() < 16 || digits.size() > 19 || !isDigits(digits)) return false;
  // Goes from the right, leaving the last digit as it is and doubling each second one. A doubled
  // value above 9 loses 9, which equals adding its two digits: 7 gives 14 and then 5, while 4
  // gives 8. The total must be a multiple of 10.
  int sum = 0;
  bool twice = false;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it, twice = !twice) {
    int d = *it - '0';
    if (twice) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 == 0;
}

// Image names of the stand-in's own pictures only, so an article never points anywhere else.
bool isPlainImageName(std::string_view name) {
  // Ending in ".png" guarantees four characters, which the end() - 4 below relies on; a size of
  // exactly 4 would be an extension without a name.
  if (!name.ends_with(".png") || name.size() == 4 || name.size() > 64) return false;
  // Slashes, further dots and quotes are not among the accepted characters, so article can put the
  // name into an address and an attribute without escaping it.
  return std::all_of(name.begin(), name.end() - 4, [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

// A value of four characters or fewer is returned whole, which also keeps the subtraction from
// wrapping below zero.
std::string cardTail(const std::string& card) {
  return card.size() > 4 ? card.substr(card.size() - 4) : card;
}

PageReply pageReply(std::string_view title, std::string_view bodyHtml, int status = 200) {
  PageReply reply;
  reply.status = status;
  reply.body = htmlPage(title, bodyHtml);
  return reply;
}

// Status 303 makes the browser fetch the result page with GET, so reloading that page does not
// post the form again.
PageReply ending(std::string_view code, std::string_view message) {
  PageReply reply;
  reply.status = 303;
  reply.location = PartnerPages::resultLocation(code, message);
  return reply;
}

// A refusal for business reasons still ends in a redirect, with its reason shown on the result
// page. Requests that are malformed get a 400 page instead, as in fieldFailure.
PageReply refused(std::string_view message) {
  return ending(PartnerPages::kRefusedCode, message);
}

// The page tells the visitor in Chinese, while `rejection` holds the same finding in English, for
// example "moneyEn is missing".
PageReply fieldFailure(std::string_view title, const std::string& field, bool missing) {
  PageReply reply = pageReply(
      title,
      htmlFailure("参数错误", (missing ? "缺少字段 " : "字段 ") + field + (missing ? "" : " 无法解密")), 400);
  reply.rejection = field + (missing ? " is missing" : " cannot be deciphered");
  return reply;
}

// What one visit of a step sees: its fields (the address's on a visit, the form's on a post), the
// deciphered values and the stand-in's data.
class StepVisit {
 public:
  // The lookup and the visit are held by reference and must outlive this object; the data and the
  // fields are its own copies.
  StepVisit(const PartnerPages::Lookup& lookup, Json data, const PageVisit& visit, Fields fields)
      : lookup_(lookup), data_(std::move(data)), visit_(visit), fields_(std::move(fields)) {}

  bool posted() const { return visit_.method == "POST"; }
  bool cancelled() const { return valueIn(fields_, "action") == "cancel"; }
  // Gives the value as it was sent, still ciphered for the keys a step deciphers; plain gives the
  // deciphered one, or an empty text for a key that decipher has not handled.
  std::string field(const std::string& key) const { return valueIn(fields_, key); }
  std::string plain(const std::string& key) const { return valueIn(plain_, key); }

  // Deciphers the fields; the failure page naming the first that is missing or does not decipher.
  std::optional<PageReply> decipher(std::string_view title, std::initializer_list<const char*> keys,
                                    std::string_view fieldKey) {
    // Stops at the first failing key, so the order of the list decides which field the failure
    // page names.
    for (const char* key : keys) {
      const auto found = fields_.find(key);
      if (found == fields_.end()) return fieldFailure(title, key, true);
      const auto text = decipherField(found->second, fieldKey);
      if (!text) return fieldFailure(title, key, false);
      plain_[key] = *text;
    }
    return std::nullopt;
  }

  // The values the address carried, passed on through the form.
  std::string carried(std::initializer_list<const char*> keys) const {
    // Passes the values on still ciphered, so the post goes through the same decipher call as the
    // visit. A key that was absent stays absent and does not turn into an empty field.
    std::string out;
    for (const char* key : keys) {
      if (fields_.contains(key)) out += htmlHidden(key, field(key));
    }
    return out;
  }

  // No answer, an answer that is not an object and one with an "error" other than 0 all come back
  // as nothing, so callers need a single test.
  std::optional<Json> answer(const std::string& opt, const Fields& params) const {
    auto found = lookup_(opt, params);
    if (!found || !found->is_object() || base::intValue(*found, "error") != 0) return std::nullopt;
    return found;
  }
  // Looks the user up anew on every call, by the "id" of the fields as sent.
  std::optional<Json> user() const { return answer("1009", {{"id", field("id")}}); }
  const Json& pages() const { return data_; }
  Json account() const { return base::objectOf(base::objectOf(pages(), "accounts"), field("id")); }

  // The refusal of a money step for a person without an escrow account; nothing when there is one.
  std::optional<PageReply> refuseWithoutEscrow() const {
    // An unknown user and a user without an account number get different messages, so the record
    // is tested before the number.
    const auto record = user();
    if (!record) return refused("用户不存在");
    if (base::textOf(*record, "ipsAcctNo").empty()) return refused("请先开通托管账户");
    return std::nullopt;
  }
  // An unknown user has a balance of 0, so an amount above zero is refused.
  std::int64_t balance() const {
    const auto record = user();
    return record ? hundredthsIn(*record, "availableBalance") : 0;
  }
  // Shows the record's own text for the reader; comparisons use balance, which converts the same
  // value to hundredths.
  std::string balanceText() const {
    const auto record = user();
    return record ? base::textOf(*record, "availableBalance") + " 元" : std::string("—");
  }
  // An account without a stored password yields an empty text. Without the first test, an empty
  // password in the form would match it.
  bool paysWith(const std::string& password) const {
    const std::string expected = base::textOf(account(), "paymentPassword");
    return !expected.empty() && expected == password;
  }

 private:
  const PartnerPages::Lookup& lookup_;
  const Json data_;
  const PageVisit& visit_;
  // The form's fields on a post and the address's otherwise, as visit chose them.
  Fields fields_;
  Fields plain_;
};

// Goes into htmlField as raw markup, shared by the withdrawal and bid forms.
const char* kPasswordAttributes =
    "type=\"password\" maxlength=\"20\" inputmode=\"numeric\" autocomplete=\"off\" required";

// The form shows the amount as deciphered, without judging it. A malformed or too small amount is
// refused after the person confirms, so the limits are checked in the posted half.
PageReply recharge(StepVisit& s, std::string_view title) {
  const Json banks = base::listOf(s.pages(), "banks");
  const std::string amountText = s.plain("moneyEn");
  if (!s.posted()) {
    // The first option has an empty value, so with `required` on the list the browser insists on a
    // real choice.
    std::string options = "<option value=\"\">请选择银行</option>";
    for (const auto& bank : banks) {
      options += "<option value=\"" + escapeHtml(base::textOf(bank, "code")) + "\">" +
                 escapeHtml(base::textOf(bank, "name")) + "</option>";
    }
    const std::string inner =
        htmlCard(htmlRow("充值金额", amountText + " 元") + htmlRow("可用余额", s.balanceText())) +
        htmlCard("<label>选择银行<select name=\"bank\" required>" + options + "</select></label>") +
        s.carried({"moneyEn", "id"});
    return pageReply(title, htmlForm(kRecharge, inner, "确认充值"));
  }
  // Cancelling is handled before the checks, so a person without an account or with a bad amount
  // still gets the cancelled result.
  if (s.cancelled()) return ending(PartnerPages::kCancelledCode, "已取消充值");
  if (auto refusal = s.refuseWithoutEscrow()) return *refusal;
  const auto amount = hundredthsOf(amountText);
  if (!amount) return refused("充值金额格式不正确");
  if (*amount < kLowestRechargeCents) return refused("充值金额不能低于50元");
  // The test for an empty field keeps a form without a chosen bank from matching an entry that has
  // no code.
  const auto bank = std::find_if(banks.begin(), banks.end(), [&](const Json& b) {
    return !s.field("bank").empty() && base::textOf(b, "code") == s.field("bank");
  });
  if (bank == banks.end()) return refused("请选择银行");
  // The bank's limit is in whole yuan and is scaled to hundredths: 50000 becomes 5000000. An
  // amount equal to the limit passes.
  if (*amount > base::integerValue(*bank, "single") * 100) return refused("超过该银行单笔限额");
  return ending(PartnerPages::kSuccessCode, "充值成功");
}

// Follows the pattern of recharge, but also asks for the payment password, which is compared with
// the one in the partner data.
PageReply withdrawal(StepVisit& s, std::string_view title) {
  const std::string amountText = s.plain("amountE");
  if (!s.posted()) {
    const Json account = s.account();
    // Without account data the card line shows a dash; otherwise it shows the bank and the last
    // four characters of the card.
    const std::string card =
        account.empty() ? std::string("—")
                        : base::textOf(account, "bank") + " 尾号" + cardTail(base::textOf(account, "card"));
    const std::string inner = htmlCard(htmlRow("取现金额", amountText + " 元") + htmlRow("到账银行卡", card) +
                                       htmlRow("可取现金额", s.balanceText())) +
                              htmlCard(htmlField("支付密码", "payPassword", kPasswordAttributes)) +
                              s.carried({"amountE", "ipsSelectE", "id"});
    return pageReply(title, htmlForm(kWithdrawal, inner, "确认取现"));
  }
  if (s.cancelled()) return ending(PartnerPages::kCancelledCode, "已取消取现");
  if (auto refusal = s.refuseWithoutEscrow()) return *refusal;
  if (s.plain("ipsSelectE") != "1") return refused("取现方式不正确");
  const auto amount = hundredthsOf(amountText);
  // "0.00" is well formed and parses to 0, so zero needs its own test beside the failed parse.
  if (!amount || *amount == 0) return refused("取现金额格式不正确");
  if (*amount > s.balance()) return refused("可用余额不足");
  // The password comes last, so a person learns of a wrong amount first, whatever password was
  // typed.
  if (!s.paysWith(s.field("payPassword"))) return refused("支付密码错误");
  return ending(PartnerPages::kSuccessCode, "取现成功");
}

PageReply bid(StepVisit& s, std::string_view title) {
  const std::string bidId = s.plain("bidIdSign");
  const std::string amountText = s.plain("investAmountSign");
  // Looked up on the visit and again on the post, so the decision rests on the answer at the time
  // of confirming and not on what the form showed.
  const auto bidding = s.answer("4005", {{"borrowId", bidId}});
  if (!s.posted()) {
    std::string rows = htmlRow("项目", bidding ? base::textOf(*bidding, "title") : "项目不存在") +
                       htmlRow("项目编号", bidId) + htmlRow("投标金额", amountText + " 元");
    // These lines need the project's answer; without it the form still appears, saying the project
    // does not exist, and the post refuses it.
    if (bidding) {
      rows += htmlRow("起投金额", base::textOf(*bidding, "minTenderedSum") + " 元") +
              htmlRow("可投金额", base::textOf(*bidding, "investmentAmountStr") + " 元");
    }
    rows += htmlRow("可用余额", s.balanceText());
    const std::string inner = htmlCard(rows) +
                              htmlCard(htmlField("支付密码", "payPassword", kPasswordAttributes)) +
                              s.carried({"bidIdSign", "investAmountSign", "id"});
    return pageReply(title, htmlForm(kBid, inner, "确认投标"));
  }
  if (s.cancelled()) return ending(PartnerPages::kCancelledCode, "已取消投标");
  if (auto refusal = s.refuseWithoutEscrow()) return *refusal;
  if (!bidding) return refused("项目不存在");
  const auto amount = hundredthsOf(amountText);
  if (!amount || *amount == 0) return refused("投标金额格式不正确");
  // Testing for a full project before the amount limits gives it its own message; otherwise an
  // amount would be refused as exceeding what is open.
  const std::int64_t open = hundredthsIn(*bidding, "investmentAmount");
  if (open <= 0) return refused("该项目已满标");
  // Both bounds are inclusive: with a minimum of 100 and 500 open, bids of 100 and of 500 pass
  // these two tests.
  if (*amount < hundredthsIn(*bidding, "minTenderedSum")) return refused("投标金额低于起投金额");
  if (*amount > open) return refused("投标金额超过可投金额");
  if (*amount > s.balance()) return refused("可用余额不足");
  if (!s.paysWith(s.field("payPassword"))) return refused("支付密码错误");
  return ending(PartnerPages::kSuccessCode, "投标成功");
}

PageReply claim(StepVisit& s, std::string_view title) {
  const std::string claimId = s.plain("debtIdSign");
  // An identifier that is not made of digits is not looked up and is treated like a claim that was
  // not found.
  const auto detail = isDigits(claimId) ? s.answer("5002", {{"id", claimId}}) : std::nullopt;
  if (!s.posted()) {
    std::string rows = htmlRow("债权", detail ? base::textOf(*detail, "title") : "债权不存在") +
                       htmlRow("债权编号", claimId);
    if (detail) {
      rows += htmlRow("转让价格", base::textOf(*detail, "transferPriceStr") + " 元") +
              htmlRow("待收本金", base::textOf(*detail, "principal") + " 元") +
              htmlRow("年化利率", base::textOf(*detail, "apr") + "%") +
              htmlRow("转让截止", base::textOf(*detail, "endTimeStr"));
    }
    rows += htmlRow("可用余额", s.balanceText());
    // The form has no amount and no password field: a claim is bought whole, at the price in its
    // answer.
    return pageReply(title, htmlForm(kClaim, htmlCard(rows) + s.carried({"debtIdSign", "id"}), "确认购买"));
  }
  if (s.cancelled()) return ending(PartnerPages::kCancelledCode, "已取消购买");
  if (auto refusal = s.refuseWithoutEscrow()) return *refusal;
  if (!detail) return refused("债权不存在");
  // Status 3 is tested ahead of the general check below, which would otherwise report a
  // transferred claim as merely ended.
  if (base::intValue(*detail, "status") == 3) return refused("该债权已转让");
  // Times of the answers are all "yyyy-MM-dd HH:mm:ss", so they order as texts.
  if (base::intValue(*detail, "status") != 1 ||
      base::textOf(*detail, "endTimeStr") < base::textOf(*detail, "currentTime")) {
    return refused("该债权转让已结束");
  }
  // The price is taken from the looked-up answer and not from the request; a balance equal to the
  // price is enough.
  if (hundredthsIn(*detail, "transferPriceStr") > s.balance()) return refused("可用余额不足");
  return ending(PartnerPages::kSuccessCode, "购买成功");
}

// The fields here are typed by the person, so nothing is deciphered. The card field allows 23
// characters: 19 digits in groups of four with four blanks between them.
PageReply escrow(StepVisit& s, std::string_view title) {
  if (!s.posted()) {
    const std::string inner =
        htmlCard(htmlField("真实姓名", "name", "maxlength=\"15\" required") +
                 htmlField("身份证号", "idNumber", "maxlength=\"18\" required") +
                 htmlField("手机号码", "phone", "type=\"tel\" maxlength=\"11\" required") +
                 htmlField("银行卡号", "card", "inputmode=\"numeric\" maxlength=\"23\" required")) +
        s.carried({"id"});
    return pageReply(title, htmlForm(kEscrow, inner, "确认开通"));
  }
  if (s.cancelled()) return ending(PartnerPages::kCancelledCode, "已取消开户");
  // An "id" is optional in this step. When one is given and its user already has an account
  // number, a second opening is refused; an unknown user goes on to the field checks.
  if (!s.field("id").empty()) {
    const auto record = s.user();
    if (record && !base::textOf(*record, "ipsAcctNo").empty()) return refused("您已开通托管账户");
  }
  // The first failing check decides the message, in the order in which the form lists its fields.
  if (!isLegalName(s.field("name"))) return refused("请输入真实姓名");
  if (!isIdentityNumber(s.field("idNumber"))) return refused("身份证号码格式不正确");
  if (!isMobileNumber(s.field("phone"))) return refused("手机号码格式不正确");
  if (!isCardNumber(s.field("card"))) return refused("银行卡号格式不正确");
  return ending(PartnerPages::kSuccessCode, "开户成功");
}

PageReply robot(StepVisit& s, std::string_view title) {
  if (!s.posted()) {
    const std::string inner =
        htmlCard(
            "<label><input type=\"checkbox\" name=\"enabled\" value=\"1\" checked>开启自动投标</label>" +
            htmlField("最低年化利率(%)", "rateMin", "inputmode=\"decimal\" maxlength=\"5\" value=\"8\"") +
            htmlField("最高年化利率(%)", "rateMax", "inputmode=\"decimal\" maxlength=\"5\" value=\"15\"")) +
        s.carried({"id"});
    return pageReply(title, htmlForm(kRobot, inner, "保存设置"));
  }
  if (s.cancelled()) return ending(PartnerPages::kCancelledCode, "已取消设置");
  // A browser leaves an unticked checkbox out of the post, so a missing field means off. The rates
  // are not looked at in that case.
  if (s.field("enabled") != "1") return ending(PartnerPages::kSuccessCode, "自动投标已关闭");
  const auto low = hundredthsOf(s.field("rateMin"));
  const auto high = hundredthsOf(s.field("rateMax"));
  // The empty cases must be tested before the values are read. The defaults "8" and "15" become
  // 800 and 1500 and pass; equal bounds pass too, while a lower bound of 0 does not.
  if (!low || !high || *low == 0 || *high > kHighestRateHundredths || *low > *high) {
    return refused("利率范围不正确");
  }
  return ending(PartnerPages::kSuccessCode, "自动投标已开启");
}

PageReply bankLimits(const StepVisit& s, std::string_view title) {
  std::vector<std::vector<std::string>> rows;
  // The limits come from the same "banks" list that recharge checks against, so the table and the
  // refusals agree on the single limit.
  for (const auto& bank : base::listOf(s.pages(), "banks")) {
    rows.push_back({base::textOf(bank, "name"), limitText(base::integerValue(bank, "single")),
                    limitText(base::integerValue(bank, "daily")),
                    limitText(base::integerValue(bank, "monthly"))});
  }
  return pageReply(title, htmlTable({"银行", "单笔限额", "单日限额", "单月限额"}, rows) +
                              "<p>限额由各银行规定,以银行页面为准。</p>");
}

PageReply withdrawalRules(const StepVisit& s, std::string_view title) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& rule : base::listOf(s.pages(), "withdrawalRules")) {
    rows.push_back({base::textOf(rule, "item"), base::textOf(rule, "rule")});
  }
  return pageReply(title, htmlTable({"项目", "规则"}, rows));
}

PageReply article(const StepVisit& s, std::string_view title) {
  const Json& found = base::objectOf(base::objectOf(s.pages(), "articles"), s.field("id"));
  // An empty object stands for an article that was not found, and the page is sent with status
  // 404.
  if (found.empty()) {
    PageReply reply = pageReply(title, htmlFailure("文章不存在", "该文章已下线或不存在"), 404);
    return reply;
  }
  std::string body = "<article><h1>" + escapeHtml(base::textOf(found, "title")) +
                     "</h1><p class=\"byline\">" + escapeHtml(base::textOf(found, "date")) + " " +
                     escapeHtml(base::textOf(found, "author")) + "</p>";
  for (const auto& block : base::listOf(found, "blocks")) {
    const std::string image = base::textOf(block, "image");
    // A block with an image name is treated as a picture, and its "text" is not read.
    if (!image.empty()) {
      // A name that is not accepted drops the whole figure with its caption, and the article goes
      // on with the next block.
      if (!isPlainImageName(image)) continue;
      const std::string caption = base::textOf(block, "caption");
      body += "<figure><img src=\"" + std::string(Server::kImagePrefix) + image + "\" alt=\"" +
              escapeHtml(caption) + "\"><figcaption>" + escapeHtml(caption) + "</figcaption></figure>";
    } else {
      body += "<p>" + escapeHtml(base::textOf(block, "text")) + "</p>";
    }
  }
  body += "</article>";
  return pageReply(title, body);
}

PageReply resultPage(const StepVisit& s, std::string_view title) {
  // A missing or unknown code counts as a failure, and so does the cancelled one unless it equals
  // the success code.
  const bool success = s.field("code") == PartnerPages::kSuccessCode;
  return pageReply(
      title, htmlFailure(success ? Server::kPageSuccessText : Server::kPageFailureText, s.field("msg")));
}

}  // namespace

PartnerPages::PartnerPages(std::string fieldKey, const std::string& dataFolder, Lookup lookup)
    : fieldKey_(std::move(fieldKey)), data_(dataFolder), lookup_(std::move(lookup)) {}

std::string PartnerPages::titleOf(std::string_view path) {
  // Paths are compared whole, so a trailing slash or a longer path falls through to the general
  // title.
  for (const auto& [prefix, title] : kTitles) {
    if (path == prefix) return title;
  }
  return "青岚贷";
}

// Decides which paths accept a post. A new page with a form has to be added here as well as in
// visit, or its posts are answered with 400.
bool PartnerPages::isMoneyStep(std::string_view path) {
  return path == kRecharge || path == kWithdrawal || path == kBid || path == kClaim || path == kEscrow ||
         path == kRobot;
}

std::string PartnerPages::resultLocation(std::string_view code, std::string_view message) {
  // Both parts are encoded so that an ampersand in a message does not start a new parameter.
  return std::string(Server::kResultPath) + "?code=" + percentEncode(code) + "&msg=" + percentEncode(message);
}

// Returns nothing when a part of the form is unacceptable, so a step does not work with half a
// form. An empty body is a readable form without fields.
std::optional<Fields> PartnerPages::readForm(std::string_view body) {
  Fields fields;
  if (body.size() > kMaxFormBytes) return std::nullopt;
  std::size_t start = 0;
  while (start < body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string entry(body.substr(start, end - start));
    // Moves on before the empty entry is skipped; otherwise "a=1&&b=2" would loop forever at the
    // second ampersand.
    start = end + 1;
    if (entry.empty()) continue;
    // Must come before decoding. "1%2B1+2" becomes "1%2B1 2" and then "1+1 2"; the other way
    // round, the encoded plus would turn into a blank as well.
    std::replace(entry.begin(), entry.end(), '+', ' ');
    // Splits at the first equals sign, so "a=b=c" gives the value "b=c". An entry without one
    // becomes a key with an empty value, since substr up to npos takes it whole.
    const std::size_t equals = entry.find('=');
    const auto key = percentDecode(std::string_view(entry).substr(0, equals));
    const auto value = percentDecode(
        equals == std::string::npos ? std::string_view() : std::string_view(entry).substr(equals + 1));
    // UTF-8 is checked after decoding, because percent escapes can spell out arbitrary bytes.
    if (!key || !value || key->empty() || !isValidUtf8(*key) || !isValidUtf8(*value)) return std::nullopt;
    // A repeated key refuses the form instead of letting one of the two values win silently. The
    // size test runs before the insertion, so 32 fields pass and a 33rd does not.
    if (fields.size() >= kMaxFormFields || !fields.emplace(*key, *value).second) return std::nullopt;
  }
  return fields;
}

PageReply PartnerPages::visit(const PageVisit& visit) const {
  const std::string title = titleOf(visit.path);
  const bool posted = visit.method == "POST";
  // An unreadable form is turned away before anything else, so no step sees its fields.
  if (posted && !visit.formReadable) {
    PageReply reply = pageReply(title, htmlFailure("参数错误", "表单无法读取"), 400);
    reply.rejection = "the form cannot be read";
    return reply;
  }
  if (posted && !isMoneyStep(visit.path)) {
    PageReply reply = pageReply(title, htmlFailure("参数错误", "此页面不接受提交"), 400);
    reply.rejection = "no form posts to this page";
    return reply;
  }
  const FixtureStore::Lookup data = data_.answerFor("partner", {});
  // On a post the step sees the form's fields and not the address's, which is why the forms carry
  // the values along. Without usable partner data, an empty object stands in.
  StepVisit step(lookup_, data.answer && data.answer->is_object() ? *data.answer : Json::object(), visit,
                 posted ? visit.form : visit.query);
  // Joins the two stages in their required order: the page function runs once the listed keys are
  // deciphered, and the first failure is returned in its place.
  const auto deciphered = [&](std::initializer_list<const char*> keys,
                              PageReply (*page)(StepVisit&, std::string_view)) {
    if (auto failure = step.decipher(title, keys, fieldKey_)) return *failure;
    return page(step, title);
  };
  // The keys listed here must match those the step reads with plain and passes on with carried; a
  // key left out would read as empty.
  if (visit.path == kRecharge) return deciphered({"moneyEn"}, recharge);
  if (visit.path == kWithdrawal) return deciphered({"amountE", "ipsSelectE"}, withdrawal);
  if (visit.path == kBid) return deciphered({"bidIdSign", "investAmountSign"}, bid);
  if (visit.path == kClaim) return deciphered({"debtIdSign"}, claim);
  if (visit.path == kEscrow) return escrow(step, title);
  if (visit.path == kRobot) return robot(step, title);
  if (visit.path == kBankLimit) return bankLimits(step, title);
  if (visit.path == kWithdrawalRules) return withdrawalRules(step, title);
  if (visit.path == kArticle) return article(step, title);
  if (visit.path == Server::kResultPath) return resultPage(step, title);
  // A path without a page is shown back, escaped, under the general title.
  return pageReply(title, "<p>" + escapeHtml(visit.path) + "</p>");
}

}  // namespace standin
