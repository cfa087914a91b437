// The property-field registry with its fields, in one include.
#pragma once

#include "app/objects/fields/FieldBase.h"
#include "app/objects/fields/FieldEx.h"
#include "app/objects/fields/MapField.h"
