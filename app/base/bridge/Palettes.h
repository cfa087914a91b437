// The colour tables of the height-coloured gradients: palette documents 1
// to 8, each a "PseudoColors" XML text generated from one table.
// Threads: any (the table is constant).
#pragma once

#include <string>

// The document of palette (1 to 8); empty for any other number.
std::string GetPaletteDocument(int palette);
