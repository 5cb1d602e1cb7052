#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "invest/KeyValueRecord.h"

// The borrower of a loan's information, and one entry of its description: a text (type 0), a picture
// (type 1, `content` is its path on the server) or the plain description when the answer has no entry
// list (type 3, in `describeStr1`).
class markDetailModel : public KeyValueRecord {
 public:
  static constexpr long kText = 0;
  static constexpr long kPicture = 1;
  static constexpr long kPlainDescription = 3;

  markDetailModel();

  std::string realName() const { return textForKey("realName"); }
  std::string sex() const { return textForKey("sex"); }
  std::string marital() const { return textForKey("marital"); }
  std::string city() const { return textForKey("city"); }
  std::string age() const { return textForKey("age"); }
  std::string education() const { return textForKey("education"); }
  std::string hose() const { return textForKey("hose"); }
  std::string car() const { return textForKey("car"); }
  std::string purpose() const { return textForKey("purpose"); }
  std::string describeStr() const { return textForKey("describeStr"); }
  std::string content() const { return textForKey("content"); }
  std::string describeStr1() const { return textForKey("describeStr1"); }
  std::string borrowTitle() const { return textForKey("borrowTitle"); }
  std::string image() const { return textForKey("image"); }

  long type() const { return type_; }
  void setType(long type) { type_ = type; }
  void setContent(const std::string& content) { setValueForKey(content, "content"); }
  void setDescribeStr1(const std::string& text) { setValueForKey(text, "describeStr1"); }

 private:
  long type_ = 0;
};
