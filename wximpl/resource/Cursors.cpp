// The built-in cursor table: 16 cursor ids, each a 32 x 32 XPM image of three
// colours and its hot spot. The images are simple shapes around the hot spot
// (cross, ring, arrow, hand), drawn once in black with a white outline.
#include <cstdlib>
#include <string>
#include <vector>

#include "wximpl/containers/LFCCMap.h"
#include "wximpl/geometry/Point.h"
#include "wximpl/resource/Resource.h"

namespace {

constexpr int kSide = 32;

enum class Shape { kCross, kRing, kArrow, kOpenHand, kClosedHand, kFourWay };

struct CursorSpec {
  int id;
  const char* name;
  int hotX, hotY;
  Shape shape;
};

const CursorSpec kCursors[] = {
    {143, "cursor1", 15, 20, Shape::kCross},       {148, "cur00001", 15, 20, Shape::kCross},
    {151, "cur00002", 15, 18, Shape::kRing},       {154, "cur00003", 15, 20, Shape::kRing},
    {160, "cur00006", 15, 20, Shape::kCross},      {162, "cur00007", 15, 20, Shape::kRing},
    {164, "cur00008", 15, 20, Shape::kCross},      {166, "cur00009", 15, 20, Shape::kRing},
    {261, "cursor_m", 4, 29, Shape::kArrow},       {483, "TurnCenter", 15, 18, Shape::kRing},
    {484, "Pan", 16, 15, Shape::kFourWay},         {515, "cursor_info", 4, 29, Shape::kArrow},
    {7082, "OpenHand", 16, 16, Shape::kOpenHand},  {7083, "CloseHand", 16, 16, Shape::kClosedHand},
    {7100, "OpenHandDragRotate", 16, 16, Shape::kOpenHand},
    {7101, "CloseHandDragRotate", 16, 16, Shape::kClosedHand},
};
constexpr int kCursorCount = sizeof kCursors / sizeof kCursors[0];

// Whether pixel (x, y) is black for a shape whose hot spot is (hx, hy).
bool IsInk(Shape shape, int x, int y, int hx, int hy) {
  const int dx = x - hx, dy = y - hy;
  const int d2 = dx * dx + dy * dy;
  switch (shape) {
    case Shape::kCross:
      return (dx == 0 && std::abs(dy) <= 9) || (dy == 0 && std::abs(dx) <= 9);
    case Shape::kRing:
      return (d2 >= 36 && d2 <= 64) || (dx == 0 && dy == 0);
    case Shape::kArrow: {  // the tip at the hot spot, pointing down and left
      const int along = dx - dy, across = std::abs(dx + dy);
      return dx >= 0 && dy <= 0 && ((along <= 10 && 3 * across <= along) || (along <= 22 && across <= 1));
    }
    case Shape::kOpenHand:  // a palm and four fingers
      return (d2 <= 25) || (dy >= -12 && dy < -4 && (dx == -4 || dx == -1 || dx == 2 || dx == 5));
    case Shape::kClosedHand:
      return d2 <= 36;
    case Shape::kFourWay:
      return (std::abs(dx) <= 1 && std::abs(dy) <= 12) || (std::abs(dy) <= 1 && std::abs(dx) <= 12);
  }
  return false;
}

// The XPM rows of one cursor, kept for the process: the header, the three
// colours and 32 pixel rows; ink is black, its neighbours white.
struct CursorImage {
  std::vector<std::string> texts;
  std::vector<const char*> rows;
};

// Draws into image, whose rows then point into its own texts.
void Draw(const CursorSpec& spec, CursorImage& image) {
  auto ink = [&spec](int x, int y) {
    return x >= 0 && y >= 0 && x < kSide && y < kSide && IsInk(spec.shape, x, y, spec.hotX, spec.hotY);
  };
  image.texts = {"32 32 3 1", "  c black", ". c gray100", "X c None"};
  for (int y = 0; y < kSide; ++y) {
    std::string row(kSide, 'X');
    for (int x = 0; x < kSide; ++x) {
      if (ink(x, y)) {
        row[x] = ' ';
      } else if (ink(x - 1, y) || ink(x + 1, y) || ink(x, y - 1) || ink(x, y + 1)) {
        row[x] = '.';
      }
    }
    image.texts.push_back(row);
  }
  for (const std::string& text : image.texts) image.rows.push_back(text.c_str());
}

struct CursorTables {
  std::vector<CursorImage> images;
  std::vector<CPoint> hotspots;
  CMap<int, int, const char* const*, const char* const*> s_xpm_data{10};
  CMap<int, int, const CPoint*, const CPoint*> s_hotspots{10};
  bool filled = false;
};

CursorTables& Tables() {
  static CursorTables tables;
  return tables;
}

}  // namespace

HCURSOR LoadCursor(void*, const char*) { return nullptr; }

HCURSOR SetCursor(HCURSOR) { return nullptr; }

void cursor_data_init() {
  CursorTables& t = Tables();
  if (t.filled) return;
  // Both vectors are sized before any address is taken and never grow.
  t.images.resize(kCursorCount);
  t.hotspots.reserve(kCursorCount);
  for (int i = 0; i < kCursorCount; ++i) {
    const CursorSpec& spec = kCursors[i];
    Draw(spec, t.images[i]);
    t.hotspots.emplace_back(spec.hotX, spec.hotY);
    t.s_xpm_data[spec.id] = t.images[i].rows.data();
    t.s_hotspots[spec.id] = &t.hotspots.back();
  }
  t.filled = true;
}

const char* const* cursor_get_data(int id) {
  cursor_data_init();
  const char* const* rows = nullptr;
  return Tables().s_xpm_data.Lookup(id, rows) ? rows : nullptr;
}

const CPoint* cursor_get_hotspot(int id) {
  cursor_data_init();
  const CPoint* hotspot = nullptr;
  return Tables().s_hotspots.Lookup(id, hotspot) ? hotspot : nullptr;
}
