/*
 * Hands the base record the fourteen keys that the class's text getters read.
 */
#include "invest/markDetailModel.h"

markDetailModel::markDetailModel()
    : KeyValueRecord({"realName", "sex", "marital", "city", "age", "education", "hose", "car", "purpose",
                      "describeStr", "content", "describeStr1", "borrowTitle", "image"}) {}
