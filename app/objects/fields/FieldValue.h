// Typed property values and change sets, in one include.
#pragma once

#include "app/objects/fields/FieldValueMap.h"
#include "app/objects/fields/FieldVariant.h"
