/*
 * Runs a real server on a local port for each test and checks the partner's web pages through raw
 * HTTP. The helpers at the top build enciphered addresses and form bodies, and read hidden fields
 * back out of the HTML. The fixture's get and post send them and hand back the whole reply, so
 * redirects are seen and not followed. GET tests look at the page shown; POST tests compare the
 * Location header with the result address for a code and message. After most posts the tests also
 * read the server's own request log, whose last entry is the request just sent.
 */
#include "server-standin/PartnerPages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/api/NSStringEncryptDES.h"
#include "platform/base/BuildSettings.h"
#include "server-standin/Server.h"
#include "server-standin/StandinTestClient.h"

namespace standin {
namespace {

using standintest::bodyOf;
using standintest::headerOf;
using standintest::statusOf;

// The fixture's server is built without options and deciphers with this same default key. If the
// two differed, each enciphered field below would be refused with 400.
const std::string kFieldKey = base::BuildSettings::standinDefaults().fieldKey;
constexpr const char* kRecharge = "/front/account/submitRechargeApp";
constexpr const char* kWithdrawal = "/front/account/submitWithdrawalApp";
constexpr const char* kBid = "/front/invest/confirmInvestApp";
constexpr const char* kClaim = "/front/debt/auctionApp";
constexpr const char* kEscrow = "/front/account/createAcct";
constexpr const char* kRobot = "/front/account/saveOrUpdateRobot";
constexpr const char* kPassword = "246810";

// A field as the client puts it into a page address.
std::string enc(const std::string& text, const std::string& key = kFieldKey) {
  // The output is pasted into addresses without percent-encoding, which works only while the
  // cipher text contains no character that is special in a query.
  return NSStringEncryptDES::encrypt3DESKey(text, key);
}

std::string query(const std::vector<standintest::Entry>& entries) {
  std::string out;
  for (const auto& [key, value] : entries) {
    // Only the value is escaped; names go in as they are, so callers must pass names that need no
    // escaping. The separator is added only once something has been written, so two entries give
    // a=1&b=2 with no leading ampersand.
    out += (out.empty() ? "" : "&") + key + "=" + standintest::encodeValue(value);
  }
  return out;
}

// The tests compare this with the Location header as an exact string. The server must therefore
// write code before msg and escape the message just as encodeValue does.
std::string result(const std::string& code, const std::string& message) {
  return std::string(Server::kResultPath) + "?code=" + code + "&msg=" + standintest::encodeValue(message);
}

std::string unescape(std::string text) {
  // The ampersand entity has to come last. The text "&amp;lt;" stands for the literal "&lt;";
  // decoding the ampersand first would turn it into "&lt;" and a later round would wrongly make it
  // "<". The first entry is spelled std::pair so that the list has a type for the others to
  // convert to.
  for (const auto& [from, to] :
       {std::pair{"&quot;", "\""}, {"&#39;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
    // The search resumes one past the replacement, so a character just produced is not read again
    // as the start of another entity: "&amp;amp;" becomes "&amp;" and stays so.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + 1)) {
      text.replace(at, std::string(from).size(), to);
    }
  }
  return text;
}

// The hidden fields of the first form of a page, as a browser would post them.
std::vector<standintest::Entry> hiddenFieldsOf(const std::string& page) {
  std::vector<standintest::Entry> out;
  // The match is on exact text, so the page must write type before name, with single spaces and
  // double quotes. Inputs of another type, such as the password box, do not match and are left for
  // the test to fill in.
  const std::string marker = "<input type=\"hidden\" name=\"";
  for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at + 1)) {
    const std::size_t nameStart = at + marker.size();
    const std::size_t nameEnd = page.find('"', nameStart);
    // Skips the 7 characters of value=" to land on the first character of the value. The search
    // starts at the end of the name, so it finds the value belonging to this input.
    const std::size_t valueStart = page.find("value=\"", nameEnd) + 7;
    // The next double quote ends the value because the pages write quotes inside values as an
    // entity. That is also why unescape runs after the cut and not on the whole page.
    const std::size_t valueEnd = page.find('"', valueStart);
    out.emplace_back(unescape(page.substr(nameStart, nameEnd - nameStart)),
                     unescape(page.substr(valueStart, valueEnd - valueStart)));
  }
  return out;
}

// GoogleTest builds a new fixture object for each test, so each one has its own server, port and
// request log. Nothing posted in one test can be seen in another.
class PartnerPagesTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test talks to a server that
  // failed to start. TearDown still runs in that case.
  void SetUp() override { ASSERT_TRUE(server_.start()); }
  void TearDown() override { server_.stop(); }

  // The target goes straight into the request line, so it must already be percent-encoded. A raw
  // space would split the line in the wrong place.
  std::string get(const std::string& target) {
    return standintest::rawExchange(server_.port(), "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }
  // Content-Length is the size in bytes, which is what HTTP counts, even if the body holds
  // multi-byte UTF-8. The content type can be changed so that a test can send something that is
  // not a form.
  std::string post(const std::string& path, const std::string& body,
                   const std::string& contentType = "application/x-www-form-urlencoded") {
    return standintest::rawExchange(
        server_.port(), "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
                            "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
  }

  Server server_;
};

TEST_F(PartnerPagesTest, EachPageShowsWhatItsAddressCarriesDeciphered) {
  struct Case {
    std::string target;
    std::string title;
    std::vector<std::string> shows;
  };
  // Each row gives an address, the page title and texts that must appear. The amount 060 is
  // expected back as "060 元", so the page shows the deciphered text as it came and does not tidy
  // the number. The escrow row uses user 10087 because 10086 already has an account, as the posted
  // forms below show.
  const Case cases[] = {
      {std::string(kRecharge) + "?moneyEn=" + enc("060") + "&id=10086",
       "充值",
       {"060 元", "12580.50 元", "工商银行", "招商银行", "确认充值", "取消"}},
      {std::string(kWithdrawal) + "?amountE=" + enc("200") + "&ipsSelectE=" + enc("1") + "&id=10086",
       "取现",
       {"200 元", "工商银行 尾号8866", "支付密码", "type=\"password\"", "确认取现"}},
      {std::string(kBid) + "?bidIdSign=" + enc("1") + "&investAmountSign=" + enc("500") + "&id=10086",
       "投标确认",
       {"青岚稳盈 QL2026-A01", "500 元", "100.00 元", "支付密码", "确认投标"}},
      {std::string(kClaim) + "?debtIdSign=" + enc("501") + "&id=10086",
       "债权购买",
       {"青岚季盈 QL-0988 债权", "501", "5,120.00 元", "12.00%", "确认购买"}},
      {std::string(kEscrow) + "?id=10087",
       "开通托管账户",
       {"真实姓名", "身份证号", "手机号码", "银行卡号", "确认开通"}},
      {kRobot,
       "自动投标",
       {"type=\"checkbox\" name=\"enabled\"", "最低年化利率", "最高年化利率", "保存设置"}},
      {"/app/bankLimit?id=10086", "银行限额", {"<table>", "单笔限额", "邮储银行", "5万", "200万"}},
      {"/app/withdrawalRulesApp?id=10086", "取现规则", {"<table>", "到账时间", "手续费"}},
      {"/front/wealthinfomation/appNewDetails?id=301",
       "资讯详情",
       {"青岚贷完成银行资金存管系统升级", "青岚贷运营部", "<img src=\"/upload/images/banner1.png\"",
        "<img src=\"/upload/images/report.png\""}},
      {result("101", "支付密码错误"), "结果", {"操作失败", "支付密码错误"}},
  };
  for (const auto& c : cases) {
    const std::string raw = get(c.target);
    const std::string body = bodyOf(raw);
    EXPECT_EQ(statusOf(raw), 200) << c.target;
    // Looks for the media type inside the header, so a charset after it does not fail the test.
    EXPECT_NE(headerOf(raw, "Content-Type").find("text/html"), std::string::npos) << c.target;
    EXPECT_NE(body.find("<title>" + c.title + "</title>"), std::string::npos) << c.target;
    for (const auto& text : c.shows)
      EXPECT_NE(body.find(text), std::string::npos) << c.target << ": " << text;
    // Nothing comes from elsewhere: no script, no style sheet or font to fetch, no outside address.
    for (const char* outside : {"<script", "<link", "@import", "url(", "http:", "https:", "src=\"//"}) {
      // The last pattern catches addresses that leave out the scheme, such as src="//host/x".
      // Pictures under a path like /upload/images/ start with one slash and pass.
      EXPECT_EQ(body.find(outside), std::string::npos) << c.target << ": " << outside;
    }
  }
}

// Follows each picture address in an article back to the same server, so an article cannot point
// at a file the server does not have.
TEST_F(PartnerPagesTest, ArticlePicturesAreServedByTheStandin) {
  const std::string body = bodyOf(get("/front/wealthinfomation/appNewDetails?id=280"));
  std::size_t pictures = 0;
  for (std::size_t at = body.find("<img src=\""); at != std::string::npos;
       at = body.find("<img src=\"", at + 1)) {
    // The opening text <img src=" is 10 characters long, so this is where the path begins; it runs
    // to the next double quote.
    const std::size_t start = at + 10;
    const std::string path = body.substr(start, body.find('"', start) - start);
    // The path is appended to the server's own base address, so it has to start with a slash.
    const auto picture = standintest::get(server_.baseAddress() + path);
    EXPECT_EQ(picture.status, 200) << path;
    EXPECT_EQ(picture.contentType, "image/png") << path;
    ++pictures;
  }
  // Without this count the test would pass on an article with no pictures, since the loop body
  // would never run.
  EXPECT_EQ(pictures, 2u);
  // An unknown article still gets a readable page, but with status 404 and not 200.
  const std::string missing = get("/front/wealthinfomation/appNewDetails?id=999");
  EXPECT_EQ(statusOf(missing), 404);
  EXPECT_NE(bodyOf(missing).find("文章不存在"), std::string::npos);
}

TEST_F(PartnerPagesTest, PostedFormsEndOnTheResultWithTheirCodeAndMessage) {
  // The builders below encipher only the fields that arrive enciphered in the page address. What
  // the person types or picks, such as the bank or the password, goes as plain form text, and so
  // do the user id and the action. Their default arguments describe a confirmed form for the usual
  // user, so each row names only what it changes.
  const auto recharge = [](const std::string& amount, const std::string& bank,
                           const std::string& id = "10086", const std::string& action = "confirm") {
    return query({{"moneyEn", enc(amount)}, {"id", id}, {"bank", bank}, {"action", action}});
  };
  const auto withdrawal = [](const std::string& amount, const std::string& password,
                             const std::string& action = "confirm", const std::string& choice = "1") {
    return query({{"amountE", enc(amount)},
                  {"ipsSelectE", enc(choice)},
                  {"id", "10086"},
                  {"payPassword", password},
                  {"action", action}});
  };
  const auto bid = [](const std::string& bidId, const std::string& amount, const std::string& password,
                      const std::string& action = "confirm") {
    return query({{"bidIdSign", enc(bidId)},
                  {"investAmountSign", enc(amount)},
                  {"id", "10086"},
                  {"payPassword", password},
                  {"action", action}});
  };
  const auto claim = [](const std::string& claimId, const std::string& action = "confirm") {
    return query({{"debtIdSign", enc(claimId)}, {"id", "10086"}, {"action", action}});
  };
  const auto escrow = [](const std::string& name, const std::string& idNumber, const std::string& phone,
                         const std::string& card, const std::string& id = "10087",
                         const std::string& action = "confirm") {
    return query({{"id", id},
                  {"name", name},
                  {"idNumber", idNumber},
                  {"phone", phone},
                  {"card", card},
                  {"action", action}});
  };
  const auto robot = [](const std::string& enabled, const std::string& low, const std::string& high,
                        const std::string& action = "confirm") {
    std::vector<standintest::Entry> entries = {{"rateMin", low}, {"rateMax", high}, {"action", action}};
    // A browser sends nothing at all for an unticked checkbox. An empty argument therefore leaves
    // the field out and does not send it empty.
    if (!enabled.empty()) entries.emplace_back("enabled", enabled);
    return query(entries);
  };
  const char* name = "林青岚";
  // The last character is a check on the first 17 digits. Multiplied by their standard weights
  // they add up to 167, which leaves 2 when divided by 11, and a remainder of 2 calls for X. The
  // row that ends in 1 fails for this reason.
  const char* idNumber = "11010519491231002X";
  // The spaces are part of the test: a card number typed in groups is accepted. Its Luhn sum is
  // 50, a multiple of 10. The row with the failing card ends in 3 and not 2, which makes the sum
  // 51.
  const char* card = "6228 4800 1000 0872";
  struct Case {
    const char* what;
    const char* path;
    std::string form;
    const char* code;
    const char* message;
  };
  // The rows share one server and depend on a successful post leaving balances and accounts as
  // they were. Withdrawing 200 and then the whole 12580.50 both succeed, and user 10087 can open
  // an account twice. Several rows sit one cent past a limit, such as 12580.51 against that
  // balance. Cancel rows leave entries empty because cancelling is answered before they are
  // checked. "6o" and "5O1" hold the letter O, not a zero.
  const Case cases[] = {
      {"recharge", kRecharge, recharge("60", "ICBC"), "000", "充值成功"},
      {"recharge typed with a leading zero", kRecharge, recharge("050", "CCB"), "000", "充值成功"},
      {"recharge cancelled", kRecharge, recharge("60", "", "10086", "cancel"), "102", "已取消充值"},
      {"recharge below 50", kRecharge, recharge("49", "ICBC"), "101", "充值金额不能低于50元"},
      {"recharge of no amount", kRecharge, recharge("6o", "ICBC"), "101", "充值金额格式不正确"},
      {"recharge without a bank", kRecharge, recharge("60", ""), "101", "请选择银行"},
      {"recharge of an unknown bank", kRecharge, recharge("60", "XXB"), "101", "请选择银行"},
      {"recharge over the bank's limit", kRecharge, recharge("5000.01", "PSBC"), "101", "超过该银行单笔限额"},
      {"recharge without an escrow account", kRecharge, recharge("60", "ICBC", "10087"), "101",
       "请先开通托管账户"},
      {"recharge of an unknown user", kRecharge, recharge("60", "ICBC", "1"), "101", "用户不存在"},
      {"withdrawal", kWithdrawal, withdrawal("200", kPassword), "000", "取现成功"},
      {"withdrawal of the whole balance", kWithdrawal, withdrawal("12580.50", kPassword), "000", "取现成功"},
      {"withdrawal, wrong password", kWithdrawal, withdrawal("200", "135790"), "101", "支付密码错误"},
      {"withdrawal, no password", kWithdrawal, withdrawal("200", ""), "101", "支付密码错误"},
      {"withdrawal over the balance", kWithdrawal, withdrawal("12580.51", kPassword), "101", "可用余额不足"},
      {"withdrawal of nothing", kWithdrawal, withdrawal("", kPassword), "101", "取现金额格式不正确"},
      {"withdrawal, other choice", kWithdrawal, withdrawal("200", kPassword, "confirm", "2"), "101",
       "取现方式不正确"},
      {"withdrawal cancelled", kWithdrawal, withdrawal("200", "", "cancel"), "102", "已取消取现"},
      {"bid", kBid, bid("1", "500", kPassword), "000", "投标成功"},
      {"bid, wrong password", kBid, bid("1", "500", "000000"), "101", "支付密码错误"},
      {"bid below the minimum", kBid, bid("3", "500", kPassword), "101", "投标金额低于起投金额"},
      {"bid over what is open", kBid, bid("2", "8000.01", kPassword), "101", "投标金额超过可投金额"},
      {"bid over the balance", kBid, bid("1", "20000", kPassword), "101", "可用余额不足"},
      {"bid on a full product", kBid, bid("4", "500", kPassword), "101", "该项目已满标"},
      {"bid on no product", kBid, bid("77", "500", kPassword), "101", "项目不存在"},
      {"bid cancelled", kBid, bid("1", "500", "", "cancel"), "102", "已取消投标"},
      {"claim", kClaim, claim("501"), "000", "购买成功"},
      {"claim already sold", kClaim, claim("498"), "101", "该债权已转让"},
      {"claim whose time ran out", kClaim, claim("497"), "101", "该债权转让已结束"},
      {"claim closed", kClaim, claim("496"), "101", "该债权转让已结束"},
      {"claim of no number", kClaim, claim("5O1"), "101", "债权不存在"},
      {"claim cancelled", kClaim, claim("501", "cancel"), "102", "已取消购买"},
      {"escrow account", kEscrow, escrow(name, idNumber, "13900000001", card), "000", "开户成功"},
      {"escrow account, lower-case x", kEscrow,
       escrow("欧阳·青岚", "11010519491231002x", "13900000001", card), "000", "开户成功"},
      {"escrow account, Latin name", kEscrow, escrow("Lin", idNumber, "13900000001", card), "101",
       "请输入真实姓名"},
      {"escrow account, wrong check character", kEscrow,
       escrow(name, "110105194912310021", "13900000001", card), "101", "身份证号码格式不正确"},
      {"escrow account, no birth month", kEscrow, escrow(name, "110105194900310025", "13900000001", card),
       "101", "身份证号码格式不正确"},
      {"escrow account, short phone", kEscrow, escrow(name, idNumber, "1390000000", card), "101",
       "手机号码格式不正确"},
      {"escrow account, card failing its check", kEscrow,
       escrow(name, idNumber, "13900000001", "6228480010000873"), "101", "银行卡号格式不正确"},
      {"escrow account already opened", kEscrow, escrow(name, idNumber, "13900000001", card, "10086"), "101",
       "您已开通托管账户"},
      {"escrow account cancelled", kEscrow, escrow("", "", "", "", "10087", "cancel"), "102", "已取消开户"},
      {"automatic bidding on", kRobot, robot("1", "8", "15.5"), "000", "自动投标已开启"},
      {"automatic bidding off", kRobot, robot("", "", ""), "000", "自动投标已关闭"},
      {"automatic bidding, range upside down", kRobot, robot("1", "15", "8"), "101", "利率范围不正确"},
      {"automatic bidding, rate too high", kRobot, robot("1", "8", "36.01"), "101", "利率范围不正确"},
      {"automatic bidding, no rate", kRobot, robot("1", "", "15"), "101", "利率范围不正确"},
      {"automatic bidding cancelled", kRobot, robot("1", "", "", "cancel"), "102", "已取消设置"},
  };
  for (const auto& c : cases) {
    const std::string raw = post(c.path, c.form);
    // Status 303 tells a browser to fetch the result with GET, so reloading the result page does
    // not post the form again.
    EXPECT_EQ(statusOf(raw), 303) << c.what;
    EXPECT_EQ(headerOf(raw, "Location"), result(c.code, c.message)) << c.what;
    EXPECT_EQ(headerOf(raw, "Cache-Control"), "no-store") << c.what;
    const auto seen = server_.requests();
    // Calling back on an empty log would be undefined behaviour, so the test stops here if nothing
    // was recorded.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().method, "POST") << c.what;
    // A business failure such as a wrong password still counts as an accepted request: code 101
    // travels in the result address while the rejection stays empty. Rejections are for requests
    // that cannot be read, as the later tests show.
    EXPECT_TRUE(seen.back().rejection.empty()) << c.what << ": " << seen.back().rejection;
  }
}

// What a browser posts: the page's own hidden fields, the person's entries and the button pressed.
TEST_F(PartnerPagesTest, AShownFormSubmitsByPlainPostToItsResult) {
  struct Case {
    std::string target;
    std::vector<standintest::Entry> entries;
    std::string location;
  };
  // The rows cover a success, a failed password and a cancel. The cancelled claim sends no entry
  // of its own beyond the button.
  const Case cases[] = {
      {std::string(kRecharge) + "?moneyEn=" + enc("60") + "&id=10086",
       {{"bank", "ICBC"}, {"action", "confirm"}},
       result("000", "充值成功")},
      {std::string(kWithdrawal) + "?amountE=" + enc("100") + "&ipsSelectE=" + enc("1") + "&id=10086",
       {{"payPassword", "111111"}, {"action", "confirm"}},
       result("101", "支付密码错误")},
      {std::string(kBid) + "?bidIdSign=" + enc("2") + "&investAmountSign=" + enc("100") + "&id=10086",
       {{"payPassword", kPassword}, {"action", "confirm"}},
       result("000", "投标成功")},
      {std::string(kClaim) + "?debtIdSign=" + enc("502") + "&id=10086",
       {{"action", "cancel"}},
       result("102", "已取消购买")},
  };
  for (const auto& c : cases) {
    const std::string page = bodyOf(get(c.target));
    // The form posts to the page's address without its query. The enciphered values can therefore
    // reach the server only through the hidden fields, which is what this test proves.
    const std::string path = c.target.substr(0, c.target.find('?'));
    EXPECT_NE(page.find("<form method=\"post\" action=\"" + path + "\">"), std::string::npos) << path;
    auto entries = hiddenFieldsOf(page);
    EXPECT_FALSE(entries.empty()) << path;
    // The person's entries follow the hidden ones, and no name may appear in both, because the
    // server refuses a form with a repeated field.
    entries.insert(entries.end(), c.entries.begin(), c.entries.end());
    EXPECT_EQ(headerOf(post(path, query(entries)), "Location"), c.location) << path;
  }
}

// Covers a wrong key, a shortened cipher text, a missing field and plain text where cipher text is
// due, both when a page is opened and when its form is posted.
TEST_F(PartnerPagesTest, AFieldThatDoesNotDecipherShowsAFailurePageNamingIt) {
  const std::string good = enc("60");
  struct Case {
    const char* method;
    std::string path;
    std::string fields;
    std::string named;
  };
  // Each row has exactly one bad field, the one it names; the other enciphered fields are good.
  // The name in the failure page can therefore only come from that field.
  const Case cases[] = {
      {"GET", kRecharge, "moneyEn=" + enc("60", "OtherKey12345678") + "&id=10086", "moneyEn"},
      {"GET", kRecharge, "moneyEn=" + good.substr(0, good.size() - 2) + "&id=10086", "moneyEn"},
      {"GET", kRecharge, "id=10086", "moneyEn"},
      {"GET", kWithdrawal, "amountE=" + enc("200") + "&ipsSelectE=31&id=10086", "ipsSelectE"},
      {"GET", kBid, "bidIdSign=" + enc("1") + "&investAmountSign=500&id=10086", "investAmountSign"},
      {"GET", kClaim, "debtIdSign=501&id=10086", "debtIdSign"},
      {"POST", kRecharge, "moneyEn=60&id=10086&bank=ICBC&action=confirm", "moneyEn"},
      {"POST", kWithdrawal, "amountE=" + enc("200") + "&id=10086&payPassword=246810&action=confirm",
       "ipsSelectE"},
      // Even cancelling: a broken cipher is never passed over.
      {"POST", kBid, "bidIdSign=ZZ&investAmountSign=" + enc("500") + "&id=10086&action=cancel", "bidIdSign"},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.method) + " " + c.path + " " + c.named;
    const std::string raw =
        std::string(c.method) == "GET" ? get(c.path + "?" + c.fields) : post(c.path, c.fields);
    EXPECT_EQ(statusOf(raw), 400) << what;
    // There must be no redirect. An undecipherable field ends on this page and not on a result
    // address with a failure code.
    EXPECT_TRUE(headerOf(raw, "Location").empty()) << what;
    EXPECT_NE(bodyOf(raw).find("参数错误"), std::string::npos) << what;
    EXPECT_NE(bodyOf(raw).find("字段 " + c.named), std::string::npos) << what;
    const auto seen = server_.requests();
    ASSERT_FALSE(seen.empty());
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // rejection begins with the field name. The space after the name keeps a longer name with the
    // same beginning from matching.
    EXPECT_EQ(seen.back().rejection.rfind(c.named + " ", 0), 0u) << what << ": " << seen.back().rejection;
  }
}

TEST_F(PartnerPagesTest, UnreadableOrMisplacedFormsAreRefusedWithAPage) {
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    std::string contentType;
  };
  // The first three bodies fail while the form is being read: %ZZ is not a hex escape, 0xFF never
  // occurs in UTF-8, and a repeated action would leave it open which one counts. The JSON row has
  // the wrong content type. The article row is a well-formed form sent to a page that takes none.
  const Case cases[] = {
      {"broken escape", kRobot, "rateMin=%ZZ&action=confirm", "application/x-www-form-urlencoded"},
      {"bytes that are no UTF-8", kRobot, "rateMin=%FF&action=confirm", "application/x-www-form-urlencoded"},
      {"repeated field", kRobot, "action=confirm&action=cancel", "application/x-www-form-urlencoded"},
      {"not a form", kRobot, "{\"action\":\"confirm\"}", "application/json"},
      {"article", "/front/wealthinfomation/appNewDetails", "id=301", "application/x-www-form-urlencoded"},
  };
  for (const auto& c : cases) {
    const std::string raw = post(c.path, c.body, c.contentType);
    EXPECT_EQ(statusOf(raw), 400) << c.what;
    EXPECT_TRUE(headerOf(raw, "Location").empty()) << c.what;
    EXPECT_NE(bodyOf(raw).find("参数错误"), std::string::npos) << c.what;
    // Refused requests are logged as well, with the reason filled in.
    EXPECT_FALSE(server_.requests().back().rejection.empty()) << c.what;
  }
}

TEST_F(PartnerPagesTest, HostileValuesAreShownAsText) {
  // Starts with both kinds of quote and a closing bracket, so it would break out of an attribute
  // written either way, and then brings two tags that would run script.
  const std::string hostile = "\"'><script>alert(1)</script><img src=x onerror=alert(2)>";
  const std::string escaped =
      "&quot;&#39;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;img src=x onerror=alert(2)&gt;";
  // The enciphered rows carry the text inside a valid cipher, so it passes deciphering and reaches
  // the page. A value that is no amount or number is still shown when a page is opened; such
  // values are judged when the form is posted.
  const std::string targets[] = {
      std::string(kRecharge) + "?moneyEn=" + enc(hostile) + "&id=10086",
      std::string(kWithdrawal) + "?amountE=" + enc(hostile) + "&ipsSelectE=" + enc("1") + "&id=10086",
      std::string(kBid) + "?bidIdSign=" + enc(hostile) + "&investAmountSign=" + enc("100") + "&id=10086",
      std::string(kClaim) + "?debtIdSign=" + enc(hostile) + "&id=10086",
      // The user id comes back in a hidden field.
      std::string(kEscrow) + "?id=" + standintest::encodeValue(hostile),
      result("101", hostile),
  };
  for (const auto& target : targets) {
    const std::string body = bodyOf(get(target));
    // Finding the escaped form proves that the value did come back. Without it the two checks
    // below would also pass on a page that simply left the value out.
    EXPECT_NE(body.find(escaped), std::string::npos) << target;
    EXPECT_EQ(body.find("<script"), std::string::npos) << target;
    EXPECT_EQ(body.find("<img src=x"), std::string::npos) << target;
  }
}

}  // namespace
}  // namespace standin
