#pragma once

#include <memory>
#include <string>

#include "platform/base/Json.h"

// One task or welfare item of the grids, every field the text the server sent.
struct MyTeskModel {
  std::string Id;
  std::string name;
  std::string photo;  // the picture's server path
  std::string reward;
  std::string status;  // state code
  std::string taskDay;
  std::string rewardQrCode;  // "0": no redemption code
  std::string taskAmount;    // "0": no money amount

  static MyTeskModel MyTeskModelWithDictionary(const Json& dictionary);
};
