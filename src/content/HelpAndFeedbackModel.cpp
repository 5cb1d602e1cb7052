#include "content/HelpAndFeedbackModel.h"

#include "platform/base/value.h"

HelpAndFeedbackModel HelpAndFeedbackModel::fromItem(const Json& item) {
  HelpAndFeedbackModel model;
  model.typeName = base::textOf(item, "typeName");
  model.type = base::textOf(item, "type");
  for (const auto& topic : base::listOf(item, "list"))
    model.detail.push_back({base::textOf(topic, "title"), base::intValue(topic, "id")});
  return model;
}
