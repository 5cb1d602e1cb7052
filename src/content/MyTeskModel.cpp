/*
 * Copies one item of the server's list into a record. Every field stays text, so the cards and the
 * tap handling compare codes such as "0" and "1" as strings, not numbers.
 */
#include "content/MyTeskModel.h"

#include "platform/base/value.h"

MyTeskModel MyTeskModel::MyTeskModelWithDictionary(const Json& dictionary) {
  MyTeskModel model;
  model.Id = base::textOf(dictionary, "id");
  model.name = base::textOf(dictionary, "name");
  model.photo = base::textOf(dictionary, "photo");
  model.reward = base::textOf(dictionary, "reward");
  model.status = base::textOf(dictionary, "status");
  model.taskDay = base::textOf(dictionary, "taskDay");
  model.rewardQrCode = base::textOf(dictionary, "rewardQrCode");
  model.taskAmount = base::textOf(dictionary, "taskAmount");
  return model;
}
