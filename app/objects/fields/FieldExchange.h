// What an object with property fields offers the registry and the change
// sets: its property exchange (report its values in query mode, otherwise
// apply the set), and from it the set of the fields it exposes.
#pragma once

#include "app/objects/fields/FieldValueMap.h"

class IFieldExchange {
 public:
  virtual ~IFieldExchange() = default;
  virtual void PropFieldUpdateData(CFieldValueMap* map) = 0;

  // The fields the object exposes, with their values (a query of mode 12).
  CFieldValueMap GetPropertyFieldMap();
  // Non-zero when the object exposes the field id.
  int IsPropertyFieldExist(unsigned id);
};
