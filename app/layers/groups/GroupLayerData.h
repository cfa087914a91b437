// The feature layer a group may own lives with the feature layers; the
// group reaches it through this header.
#pragma once

#include "app/layers/featurelayer/GroupLayerData.h"
