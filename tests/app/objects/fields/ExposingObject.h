// An object that exposes a fixed set of fields (each reported as the int
// 0) and applies nothing: what the registry's object filter and the change
// sets' default fields ask of an object.
#pragma once

#include <utility>
#include <vector>

#include "app/objects/fields/FieldExchange.h"

namespace orvtest {

class ExposingObject : public IFieldExchange {
 public:
  explicit ExposingObject(std::vector<unsigned> ids) : m_ids(std::move(ids)) {}
  void PropFieldUpdateData(CFieldValueMap* map) override {
    if (map->IsQuery())
      for (unsigned id : m_ids) map->SetAt(id, CFieldVariant::Int(0));
  }
  std::vector<unsigned> m_ids;
};

}  // namespace orvtest
