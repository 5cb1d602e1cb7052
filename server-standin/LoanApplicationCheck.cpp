/*
 * Checks a loan application key by key and stops at the first reason to refuse it. The set of
 * allowed keys grows along the way: the signing keys first, then the common ones, then those of
 * the guarantee that g_type names. The search for unexpected keys has to come last, since only
 * then is the set complete.
 */
#include "server-standin/LoanApplicationCheck.h"

#include <algorithm>
#include <set>
#include <vector>

namespace standin {

namespace {

const std::vector<std::string> kCommonKeys = {"id",
                                              "name",
                                              "id_number",
                                              "phone",
                                              "account_address",
                                              "residential_address",
                                              "max_education",
                                              "gender",
                                              "marital_status",
                                              "is_real",
                                              "is_car",
                                              "loan_use",
                                              "loan_amount",
                                              "period",
                                              "g_type"};
// These keys are let through, but their presence and values are not checked here.
const std::set<std::string> kSigningKeys = {"OPT",       "access_token", "nonce", "version",
                                            "sign_type", "timestamp",    "sign"};

bool isDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isOneOf(const std::string& text, std::initializer_list<const char*> values) {
  return std::any_of(values.begin(), values.end(), [&](const char* v) { return text == v; });
}

}  // namespace

std::string checkLoanApplication(const std::map<std::string, std::string>& params) {
  // A missing key and an empty value read the same, so a required key sent empty counts as absent.
  const auto value = [&](const std::string& key) {
    const auto found = params.find(key);
    return found == params.end() ? std::string() : found->second;
  };
  std::set<std::string> allowed(kSigningKeys);
  for (const auto& key : kCommonKeys) {
    if (value(key).empty()) return "no " + key;
    allowed.insert(key);
  }
  if (!isOneOf(value("gender"), {"0", "1"})) return "gender is not \"0\" or \"1\"";
  if (!isOneOf(value("loan_use"), {"0", "1", "2", "3", "4", "5"})) return "loan_use is not a purpose code";
  for (const char* key : {"marital_status", "is_real", "is_car"}) {
    if (!isDigits(value(key))) return std::string(key) + " is not an id";
  }
  // isDigits refuses the empty text, so front() has a character to read. "5000" passes; "0" and
  // "05000" are refused for their leading zero.
  if (!isDigits(value("loan_amount")) || value("loan_amount").front() == '0') {
    return "loan_amount is not a positive whole number";
  }
  if (!isDigits(value("period")) || value("period").front() == '0')
    return "period is not a positive whole number";

  std::vector<std::string> guaranteeKeys;
  const std::string type = value("g_type");
  if (type == "0") {
    const std::string personal = value("g_personaltype");
    if (personal == "0") {
      // Tested before the loop over guaranteeKeys, so a missing count is answered with this reason
      // and not with "no g_user_count".
      if (!isOneOf(value("g_user_count"), {"1", "2", "3"})) return "g_user_count is not 1, 2 or 3";
      guaranteeKeys = {"g_personaltype", "g_user_count", "g_user_describe"};
    } else if (personal == "1") {
      guaranteeKeys = {"g_personaltype", "g_enterprise", "g_enterprise_phone", "g_enterprise_admin",
                       "g_enterprise_describe"};
    } else {
      return "g_personaltype is not \"0\" or \"1\"";
    }
  } else if (type == "1") {
    if (!isOneOf(value("g_article_state"), {"0", "1", "2"})) return "g_article_state is not 0, 1 or 2";
    guaranteeKeys = {"g_article_state", "g_article", "g_article_address", "g_article_price"};
  } else if (type == "2") {
    guaranteeKeys = {"z_article", "z_price", "z_article_describe"};
  } else {
    return "g_type is not 0, 1 or 2";
  }
  // Only the chosen guarantee's keys join the allowed set. With g_type "1", a z_price sent along
  // is therefore refused below as unexpected, even when its value is empty.
  for (const auto& key : guaranteeKeys) {
    if (value(key).empty()) return "no " + key;
    allowed.insert(key);
  }
  // The map is walked in key order, so of several unexpected keys the first in that order is
  // named.
  for (const auto& [key, ignored] : params) {
    if (!allowed.contains(key)) return "unexpected key " + key;
  }
  return {};
}

}  // namespace standin
