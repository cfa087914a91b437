// Registers the static models (stream code 4000, STATIC_3D_OBJECTS) and
// the point clouds (stream code 10000) in the object factory's table.
// Threads: the browser's thread only.
#pragma once

void RegisterModelFamilies();
