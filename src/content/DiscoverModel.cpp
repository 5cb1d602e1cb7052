/*
 * Builds a news item from two JSON levels, the item and the answer around it, and joins path and
 * id: "/n?id=" and 12 give "/n?id=12" before absoluteServerAddress.
 */
#include "content/DiscoverModel.h"

#include "content/ItemId.h"
#include "core/api/ServerAddress.h"
#include "platform/base/value.h"

DiscoverModel DiscoverModel::fromItem(const Json& item, const Json& answer) {
  DiscoverModel model;
  const auto id = itemIdOf(item);
  model.hasID = id.has_value();
  model.ID = id.value_or(0);
  model.title = base::textOf(item, "title");
  model.showTime = base::textOf(item, "showTime");
  model.url = base::textOf(answer, "url");
  return model;
}

std::string DiscoverModel::pageAddress() const {
  if (!hasID) return {};
  return absoluteServerAddress(url + std::to_string(ID));
}
