// Registers the regular shapes' rows (flat kinds 4, 6, 7, 8) in the shape
// creator table.
#pragma once

void RegisterRegularShapes();
