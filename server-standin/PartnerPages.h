#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "server-standin/FixtureStore.h"

namespace standin {

struct PageVisit {
  std::string method;  // "GET" or "POST"
  std::string path;
  std::map<std::string, std::string> query;  // decoded
  std::map<std::string, std::string> form;   // the posted fields, decoded
  bool formReadable = true;                  // false when a posted body could not be read as a form
};

struct PageReply {
  int status = 200;
  std::string body;       // HTML; empty for a redirect
  std::string location;   // the result address the visit ends on; empty when a page is shown
  std::string rejection;  // why the visit was refused, for the record; empty when it was served
};

// The partner's pages behind the money steps, as a person meets them: each shows what its address
// carries, deciphered, asks for what the step needs and, once posted, checks it and ends the step on
// the result address ("000" and its message on success, another code and the reason otherwise). A
// field that does not decipher shows a failure page naming it. Also the information pages (bank limits,
// withdrawal rules) and the article pages. Data comes from the stand-in's answers: the user record
// ("1009"), the bidding data ("4005"), the transfer detail ("5002") and the pages' own data, the file
// "partner.json" of their folder (accounts with their payment passwords, banks, withdrawal rules,
// articles), read at every visit like the answers.
class PartnerPages {
 public:
  // The answer of a fixture for the parameters, when one matches.
  using Lookup = std::function<std::optional<Json>(const std::string& opt,
                                                   const std::map<std::string, std::string>& params)>;

  static constexpr const char* kSuccessCode = "000";
  static constexpr const char* kRefusedCode = "101";
  static constexpr const char* kCancelledCode = "102";

  PartnerPages(std::string fieldKey, const std::string& dataFolder, Lookup lookup);

  // The page's title, which the client shows as its screen's title; "青岚贷" for a path of no step.
  static std::string titleOf(std::string_view path);
  // The steps that move money or open an account, as opposed to information and article pages.
  static bool isMoneyStep(std::string_view path);
  // The result address ending a step with the code and message.
  static std::string resultLocation(std::string_view code, std::string_view message);
  // The fields of a posted form ("application/x-www-form-urlencoded"); nothing when the body cannot be
  // read (a broken escape, bytes that are no UTF-8, a repeated name, too long or too many fields).
  static std::optional<std::map<std::string, std::string>> readForm(std::string_view body);

  PageReply visit(const PageVisit& visit) const;

 private:
  std::string fieldKey_;
  FixtureStore data_;
  Lookup lookup_;
};

}  // namespace standin
