#include "wximpl/gdi/FontCache.h"

#include <wx/font.h>

#include <cctype>
#include <string>

#include "wximpl/containers/LFCCArray.h"
#include "wximpl/containers/LFCCMap.h"
#include "wximpl/gdi/Toolkit.h"

const char* const default_face_name = "Sans";

namespace {

// One cached font with the request it answers; same-key fonts are chained.
struct tCachedFont {
  wxFont* font;
  int pointSize;
  bool bold;
  bool italic;
  bool underline;
  std::string face;  // the face asked for, lower-cased
  int nextSameKey;   // index in font_arr, -1 at the end of the chain
};

// The cache lives until FontCacheEmpty (the platform layer's shut-down)
// and otherwise to the end of the process: its two tables are made once
// and never destroyed, so no static destructor frees them under fonts that
// are still cached (which the leak checker would then report as lost).
// font_list: key -> index in font_arr of the newest font with that key.
CMap<UINT, UINT, int, int>& font_list = *new CMap<UINT, UINT, int, int>(10);
// font_arr: every font made, in creation order.
CMyArray<tCachedFont*>& font_arr = *new CMyArray<tCachedFont*>;

struct tSizeRow {
  int height;
  int points;
};

constexpr tSizeRow kSizeTable[] = {{-96, 72}, {-64, 48}, {-48, 36}, {-37, 28}, {-35, 26},
                                   {-32, 24}, {-29, 22}, {-27, 20}, {-24, 18}, {-21, 16},
                                   {-19, 14}, {-15, 11}, {-13, 10}, {-12, 9},  {-11, 8}};
constexpr int kDefaultPoints = 12;

std::string Lowered(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

UINT FontKey(int pointSize, int weight, DWORD italic, DWORD underline, const char* face) {
  const UINT sum = 5u * static_cast<UINT>(pointSize) + 7u * static_cast<UINT>(weight) +
                   11u * italic + 22u * underline +
                   3u * static_cast<UINT>(ascii_str_sum(face)) + 505u;
  return sum;
}

bool Answers(const tCachedFont& entry, const tCachedFont& wanted) {
  return entry.pointSize == wanted.pointSize && entry.bold == wanted.bold &&
         entry.italic == wanted.italic && entry.underline == wanted.underline &&
         entry.face == wanted.face;
}

wxFont* MakeFont(const tCachedFont& wanted, const char* face) {
  return new wxFont(wanted.pointSize, wxFONTFAMILY_DEFAULT,
                    wanted.italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL,
                    wanted.bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL, wanted.underline,
                    ToolkitText(face), wxFONTENCODING_DEFAULT);
}

}  // namespace

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, const char* face) {
  return find_or_create(font_convert_size(height), width, escapement, orientation, weight, italic,
                        underline, face);
}

int font_convert_size(int height) {
  for (const tSizeRow& row : kSizeTable) {
    if (row.height == height) return row.points;
  }
  return kDefaultPoints;
}

int ascii_str_sum(const char* text) {
  if (text == nullptr) return 0;
  int sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
    if (*p >= 'A' && *p <= 'Z') {
      sum += *p - 'A' + 1;
    } else if (*p >= 'a' && *p <= 'z') {
      sum += *p - 'a' + 1;
    } else {
      sum += *p;
    }
  }
  return sum;
}

HFONT find_or_create(int pointSize, int, int, int, int weight, DWORD italic, DWORD underline,
                     const char* face) {
  const UINT key = FontKey(pointSize, weight, italic, underline, face);
  const char* wantedFace = face != nullptr ? face : default_face_name;
  const tCachedFont wanted{nullptr,       pointSize,         weight == 1 || weight == 2,
                           italic != 0,   underline != 0,    Lowered(wantedFace),
                           -1};
  int newest = -1;
  font_list.Lookup(key, newest);
  for (int i = newest; i >= 0; i = font_arr[i]->nextSameKey) {
    if (Answers(*font_arr[i], wanted)) return font_arr[i]->font;
  }
  tCachedFont* entry = new tCachedFont(wanted);
  entry->font = MakeFont(wanted, wantedFace);
  entry->nextSameKey = newest;
  font_list[key] = font_arr.Add(entry);
  return entry->font;
}

int wxCompareFonts(void* a, void* b) {
  const wxFont* x = static_cast<const wxFont*>(a);
  const wxFont* y = static_cast<const wxFont*>(b);
  if (x == nullptr || y == nullptr || !x->IsOk() || !y->IsOk()) return 0;
  return x->GetWeight() == y->GetWeight() && x->GetUnderlined() == y->GetUnderlined() &&
                 x->GetStyle() == y->GetStyle() && x->GetPointSize() == y->GetPointSize() &&
                 x->GetFamily() == y->GetFamily() && x->GetFaceName() == y->GetFaceName()
             ? 1
             : 0;
}

void FontCacheEmpty() {
  for (int i = font_arr.GetSize() - 1; i >= 0; --i) {
    delete font_arr[i]->font;
    delete font_arr[i];
  }
  font_arr.RemoveAll();
  font_list.RemoveAll();
}

int FontCacheCount() { return font_arr.GetSize(); }
