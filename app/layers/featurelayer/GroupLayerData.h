// The feature layer (CGroupLayerData, declared beside its group) with the
// secondary type lists it selects its object classes from.
#pragma once

#include "app/layers/featurelayer/SeconderyList.h"
#include "app/layers/groups/GroupLayerData.h"
