// COvAPI, the object behind the page's scripting methods, whose methods this
// folder's library defines. It is declared beside the application object
// (app/core/OvAPI.h), which makes it from the declaration alone.
#pragma once

#include "app/core/OvAPI.h"
