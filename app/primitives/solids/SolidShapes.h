// Registers the solid shapes' rows (3D kinds 0 box, 1 pyramid, 2 cylinder,
// 3 sphere, 4 cone) in the shape creator table.
#pragma once

void RegisterSolidShapes();
