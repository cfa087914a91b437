/*
 * Three fixed tables of names, identifiers and type codes are copied into lists when the object is
 * built, and both lookups then scan one of those lists. A lookup first turns its selector into a
 * list or null, then a shared scan tests the entries with the comparison it was given. An unknown
 * selector and an unmatched entry therefore end in the same -1.
 */
#include "app/layers/featurelayer/SeconderyList.h"

#include <cstddef>

namespace {

struct tEntry {
  const char* name;
  int id;
  ObjectTypeCode code;
};

// Identifiers follow the table order but codes do not: code 11 gives identifier 10 (Cone), code 10
// gives 11 (Cylinder).
constexpr tEntry kPointEntries[] = {
    {"Text Label", 0, 18}, {"Image Label", 1, 24}, {"Rectangle", 2, 3}, {"Regular polygon", 3, 4},
    {"Circle", 4, 5},      {"Ellipse", 5, 12},     {"Arc", 6, 13},       {"2D Arrow", 7, 14},
    {"Box", 8, 8},         {"Pyramid", 9, 9},      {"Cone", 10, 11},     {"Cylinder", 11, 10},
    {"Sphere", 12, 16},    {"3D Arrow", 13, 15},   {"3D Model", 14, 17},
};
// The stored code is -1, so looking up code -1 among the polylines succeeds and answers 0.
constexpr tEntry kPolylineEntries[] = {{"Polyline", 0, -1}};
constexpr tEntry kPolygonEntries[] = {{"Polygon", 0, 2}, {"Building", 1, 7}};

template <std::size_t N>
void Fill(CList<SeconderyStruct>& list, const tEntry (&entries)[N]) {
  for (const tEntry& e : entries) list.AddTail(SeconderyStruct(e.name, e.id, e.code));
}

// The identifier of the first entry that matches, -1 when none does.
template <class Match>
int FindFirst(const CList<SeconderyStruct>* list, Match match) {
  if (!list) return CSeconderyList::kNotListed;
  for (POSITION pos = list->GetHeadPosition(); pos;) {
    const SeconderyStruct& entry = list->GetNext(pos);
    if (match(entry)) return entry.m_nId;
  }
  return CSeconderyList::kNotListed;
}

}  // namespace

CSeconderyList::CSeconderyList() {
  Fill(m_Polylines, kPolylineEntries);
  Fill(m_Polygons, kPolygonEntries);
  Fill(m_Points, kPointEntries);
}

const CList<SeconderyStruct>* CSeconderyList::Select(int selector) const {
  switch (selector) {
    case kPoints:
      return &m_Points;
    case kPolylines:
      return &m_Polylines;
    case kPolygons:
      return &m_Polygons;
    default:
      return nullptr;
  }
}

int CSeconderyList::GetSeconderyId(ObjectTypeCode code, int selector) const {
  return FindFirst(Select(selector), [code](const SeconderyStruct& e) { return e.m_nCode == code; });
}

int CSeconderyList::GetSeconderyId(CString name, int selector) const {
  // name is a by-value copy, so trimming leaves the caller's string alone.
  name.TrimLeft();
  name.TrimRight();
  return FindFirst(Select(selector), [&name](const SeconderyStruct& e) { return name.CompareNoCase(e.m_strName) == 0; });
}

CString CSeconderyList::ListString(const CList<SeconderyStruct>& list) {
  CString text;
  for (POSITION pos = list.GetHeadPosition(); pos;) {
    text += list.GetNext(pos).m_strName;
    text += "\n";
  }
  return text;
}
