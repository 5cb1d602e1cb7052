#include "content/DiscoverModel.h"

#include "core/api/ServerAddress.h"
#include "platform/base/value.h"

DiscoverModel DiscoverModel::fromItem(const Json& item, const Json& answer) {
  DiscoverModel model;
  const Json& id = item.is_object() ? item.value("id", Json()) : Json();
  model.hasID = id.is_number() || (id.is_string() && !id.get<std::string>().empty());
  model.ID = base::intValue(id);
  model.title = base::textOf(item, "title");
  model.showTime = base::textOf(item, "showTime");
  model.url = base::textOf(answer, "url");
  return model;
}

std::string DiscoverModel::pageAddress() const {
  if (!hasID) return {};
  return absoluteServerAddress(url + std::to_string(ID));
}
