#pragma once

#include <string>
#include <vector>

#include "platform/base/Json.h"

// One topic of a help category: its title and the id of its article.
struct HelpAndFeedbackDetailModel {
  std::string title;
  int ID = 0;
  // Whether the topic came with an id at all: one without opens nothing.
  bool hasID = false;
};

// One help category as the help centre shows it.
struct HelpAndFeedbackModel {
  std::string typeName;
  // The category's key, handed on to its topic list.
  std::string type;
  std::vector<HelpAndFeedbackDetailModel> detail;

  static HelpAndFeedbackModel fromItem(const Json& item);
};
