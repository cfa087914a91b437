// CSeconderyList: the object kinds a feature layer can show its features
// as, in three lists (points, polylines, polygons): each entry names the
// kind, its secondary identifier within the layer's geometry and the object
// type code it stands for. One process-wide instance serves every layer
// (CGroupLayerData::m_SeconderyList).
//
// Lookups answer -1 for a list selector other than 0 to 2 and for a code or
// name the selected list does not hold, so a caller can refuse the request.
// Threads: the browser's thread only (built before any layer exists).
#pragma once

#include "wximpl/containers/LFCCList.h"
#include "wximpl/string/String.h"

using ObjectTypeCode = int;

struct SeconderyStruct {
  SeconderyStruct() = default;
  SeconderyStruct(const CString& name, int id, ObjectTypeCode code) : m_strName(name), m_nId(id), m_nCode(code) {}

  CString m_strName;
  int m_nId = 0;
  ObjectTypeCode m_nCode = 0;
};

class CSeconderyList {
 public:
  // The list selectors.
  static constexpr int kPoints = 0;
  static constexpr int kPolylines = 1;
  static constexpr int kPolygons = 2;
  static constexpr int kNotListed = -1;

  CSeconderyList();
  virtual ~CSeconderyList() = default;
  CSeconderyList(const CSeconderyList&) = delete;
  CSeconderyList& operator=(const CSeconderyList&) = delete;

  // The secondary identifier of the first entry of the selected list with
  // this code; -1 when there is none or the selector names no list.
  int GetSeconderyId(ObjectTypeCode code, int selector) const;
  // The same by name: blanks around name are ignored, letter case too.
  int GetSeconderyId(CString name, int selector) const;
  // The names of a list, each followed by a line break, in list order.
  CString GetPointString() const { return ListString(m_Points); }
  CString GetPolylineString() const { return ListString(m_Polylines); }
  CString GetPolygonString() const { return ListString(m_Polygons); }

 private:
  const CList<SeconderyStruct>* Select(int selector) const;
  static CString ListString(const CList<SeconderyStruct>& list);

  CList<SeconderyStruct> m_Polylines;
  CList<SeconderyStruct> m_Polygons;
  CList<SeconderyStruct> m_Points;
};
