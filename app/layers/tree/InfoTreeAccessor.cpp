/*
 * Finds the control by id and narrows it with a checked cast.
 */
#include "app/layers/tree/InfoTreeAccessor.h"

#include "app/base/services/AppServices.h"
#include "app/layers/tree/InfoTree.h"

template <> CInfoTree* OvGetSafeControl<CInfoTree*>(int id) {
  return dynamic_cast<CInfoTree*>(AppServices().GetControlData(id));
}
