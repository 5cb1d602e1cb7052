/*
 * Turns one help category into a model with its topics in the answer's order; a topic without an
 * id is kept, with ID 0 and hasID false.
 */
#include "content/HelpAndFeedbackModel.h"

#include <nlohmann/json.hpp>

#include "content/ItemId.h"
#include "platform/base/value.h"

HelpAndFeedbackModel HelpAndFeedbackModel::fromItem(const Json& item) {
  HelpAndFeedbackModel model;
  model.typeName = base::textOf(item, "typeName");
  model.type = base::textOf(item, "type");
  for (const auto& topic : base::listOf(item, "list")) {
    const auto id = itemIdOf(topic);
    model.detail.push_back({base::textOf(topic, "title"), id.value_or(0), id.has_value()});
  }
  return model;
}
