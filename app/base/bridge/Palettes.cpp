/*
 * Turns a palette number into an XML text that describes a colour scale, which AddVectorGradient
 * hands to the engine as the source of its colour table. GetPaletteDocument picks an entry from a
 * table built on first use and kept from then on, then writes caption, value range and nodes
 * through the two formatting helpers. Nothing is changed after the table is built, so the same
 * number gives the same text each time.
 */
#include "app/base/bridge/Palettes.h"

#include <cstdio>
#include <vector>

namespace {

struct tNode {
  double value;
  unsigned colour;
};

// The caption is a borrowed pointer that suits string literals. It is written into the XML without
// escaping, so it must not contain "<" or "&".
struct tPalette {
  const char* caption;
  std::vector<tNode> nodes;  // from the highest value to the lowest
  bool shadow;
};

// Palette 2: 7200 down to 0 in steps of 300, the colours cycling from the top.
std::vector<tNode> Contours300() {
  static const unsigned cycle[] = {0xFF8200, 0xFFFF00, 0x00C300, 0x00FFFF, 0xFF0000, 0xC64100, 0xFFC25D};
  std::vector<tNode> nodes;
  // The bound is inclusive, which makes 25 nodes. The colours repeat every seven steps: node 7, at
  // 5100, has the colour of node 0 again, and node 24, at 0, takes cycle[3].
  for (int i = 0; i <= 24; ++i) nodes.push_back({7200.0 - 300.0 * i, cycle[i % 7]});
  return nodes;
}

// The position in this list is the palette number minus one, so new entries belong at the end;
// inserting one earlier would renumber those behind it.
const std::vector<tPalette>& Palettes() {
  static const std::vector<tPalette> palettes = {
      {"OVS -1",
       {{9000, 0x420042}, {5000, 0x844142}, {1500, 0xAD8200}, {430, 0xFFFFC6}, {160, 0x84FF84}, {9, 0x008200},
        {6, 0xD6FFFF}, {-380, 0xA5DFFF}, {-1500, 0x5204FF}},
       false},
      {"OVS - Orvandel-3", Contours300(), false},
      {"OVS - 2 new",
       {{7001, 0xFF0000}, {7000, 0xFFFFFF}, {6001, 0xFF0000}, {6000, 0xFFFFFF}, {5001, 0xFF0000}, {5000, 0xFFFFFF},
        {4001, 0xFF0000}, {4000, 0xFFFFFF}, {3001, 0xFF0000}, {3000, 0xFFFFFF}, {2001, 0xFF0000}, {2000, 0xFFFFFF},
        {1001, 0xFF0000}, {1000, 0xFFFFFF}, {5, 0xFF0000}, {4, 0xC6FFFF}, {-50, 0x84FFFF}, {-250, 0x0000FF},
        {-1500, 0x840084}},
       false},
      {"OVS - 2",
       {{9000, 0xFFFFFF}, {2500, 0xE7E3E7}, {2000, 0x840084}, {1250, 0x000084}, {650, 0xEFFF9C}, {260, 0xDE9200},
        {0, 0x84FF84}, {-150, 0x00C78C}, {-300, 0x840084}, {-400, 0x000084}, {-1500, 0x000042}},
       false},
      {"OVS - 3 new",
       {{11307, 0xFFFFFF}, {7000, 0xFFFFFF}, {6500, 0xC6C3C6}, {6001, 0x848284}, {6000, 0xC6FFFF}, {5500, 0x00FFFF},
        {5001, 0x008284}, {5000, 0xFFC3FF}, {4500, 0xFF00FF}, {4001, 0x840084}, {4000, 0xFFC3C6}, {3500, 0xFF0000},
        {3001, 0xC60000}, {3000, 0xFFE3C6}, {2500, 0xFF8200}, {2001, 0xC64100}, {2000, 0xFFFFC6}, {1503, 0xFFFF00},
        {1001, 0xC6C300}, {1000, 0xC6FFC6}, {500, 0x00FF00}, {6, 0x00C300}, {3, 0xC6FFFF}, {-50, 0x84FFFF},
        {-250, 0x0000FF}, {-1500, 0x840084}},
       false},
      {"OVS - 4 new",
       {{11307, 0xFFFFFF}, {7000, 0xFFFFFF}, {6500, 0xC6C3C6}, {6001, 0x424142}, {6000, 0xFFFFFF}, {5500, 0xC6C3C6},
        {5001, 0x424142}, {5000, 0xFFFFFF}, {4500, 0xC6C3C6}, {4001, 0x424142}, {4000, 0xFFFFFF}, {3500, 0xC6C3C6},
        {3001, 0x000000}, {3000, 0xFFFFFF}, {2500, 0xC6C3C6}, {2001, 0x424142}, {2000, 0xFFFFFF}, {1503, 0xC6C3C6},
        {1001, 0x424142}, {1000, 0xFFFFFF}, {500, 0xC6C3C6}, {6, 0x424142}, {3, 0xC6FFFF}, {-50, 0x84FFFF},
        {-250, 0x0000FF}, {-1500, 0x840084}},
       false},
      {"OVS - 6 new",
       {{720, 0xFF8200}, {590, 0xFFFF00}, {560, 0x00C300}, {530, 0x00FFFF}, {500, 0xFF0000}, {470, 0xC64100},
        {440, 0xFFC25D}, {410, 0xFF8200}, {380, 0xFFFF00}, {350, 0x00C300}, {320, 0x00FFFF}, {290, 0xFF0000},
        {260, 0xC64100}, {230, 0xFFC25D}, {200, 0xFF8200}, {170, 0xFFFF00}, {140, 0x00C300}, {110, 0x00FFFF},
        {80, 0xFF0000}, {50, 0xC64100}, {40, 0xFFC25D}, {30, 0xFF8200}, {20, 0xFFFF00}, {10, 0x00C300},
        {-100, 0x00FFFF}},
       false},
      {"OVS - Orvandel1",
       {{10500, 0xFFFFFF}, {8295, 0x31FD54}, {6090, 0xFFFF84}, {3885, 0xC64100}, {1680, 0x844100}, {-525, 0x848200}},
       true},
  };
  return palettes;
}

std::string Number(double value) {
  char text[64];
  // Six decimals are written, so 7200 becomes "7200.000000". The decimal separator follows the C
  // locale in force, and a locale with a comma would put one into the XML.
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

std::string Colour(unsigned colour) {
  char text[16];
  // The mask keeps the result at six digits and the padding keeps leading zeros: 0x008200 gives
  // "008200".
  std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFFu);
  return text;
}

}  // namespace

std::string GetPaletteDocument(int palette) {
  const std::vector<tPalette>& all = Palettes();
  // The upper bound comes from the table, so an appended palette is accepted without a change
  // here. An empty text tells the caller that there is no such palette.
  if (palette < 1 || palette > int(all.size())) return std::string();
  const tPalette& p = all[std::size_t(palette - 1)];
  std::string text;
  text += "<?xml version=\"1.0\" encoding=\"ISO8859-1\"?>\n";
  text += "<?xml-stylesheet type=\"text/xsl\" href=\"Pseudo.xsl\"?>\n";
  text += "<!-- Written by the Orvandel palette table -->\n";
  text += "<PseudoColors>\n";
  text += "  <Caption>" + std::string(p.caption) + "</Caption>\n";
  text += "  <Range>\n";
  // Max and Min are simply the first and last node, which is right only while the nodes run from
  // high to low. A palette needs at least one node, since front and back are undefined on an empty
  // vector.
  text += "    <Max>" + Number(p.nodes.front().value) + "</Max>\n";
  text += "    <Min>" + Number(p.nodes.back().value) + "</Min>\n";
  text += "  </Range>\n";
  text += "  <Data>\n";
  text += "    <Num>" + std::to_string(p.nodes.size()) + "</Num>\n";
  for (const tNode& node : p.nodes) {
    text += "    <Node>\n";
    text += "      <Val>" + Number(node.value) + "</Val>\n";
    text += "      <Color>" + Colour(node.colour) + "</Color>\n";
    text += "    </Node>\n";
  }
  text += "  </Data>\n";
  if (p.shadow) text += "  <Shadow></Shadow>\n";
  text += "</PseudoColors>\n";
  return text;
}
