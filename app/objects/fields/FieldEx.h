// A property field applied through a setter of class T. The setter's
// signature kind decides how the pair's new value becomes its arguments:
//
//   kind  setter                       call
//   0, 1  (int, int)                   array: (a[0], a[1]); plain: (v, 1)
//   2     (unsigned long | COLORREF)   (v)
//   3     (int)                        (v)
//   4     (double, int)                array: (a[0], a[1]); plain: (v, 1)
//   5     (double)                     (v)
//   6     (const CString&)             (v)
//   9     (double, double)             (a[0], a[1])
//   10    (CString, int)               array: (a[0], a[1]); plain: (v, 1)
//   11    (CString)                    (v)
//   12    (unsigned long, int)         (v, 1)
//   13    (int, int, int)              array of 1 to 3: (a[0], a[1] or 1,
//                                      a[2] or 2); other lengths: no call;
//                                      plain: (v, 1, 2)
//
// Values come from layer descriptions, so the array cases take a plain value
// as element 0 and an array too short for them takes the plain case's
// defaults for the elements it lacks (kind 9, which has no plain case, reads
// them as empty, 0.0). A setter that is a virtual function dispatches to the
// object's override. A setter's result, where it has one, is not used.
#pragma once

#include <functional>

#include "app/objects/fields/FieldBase.h"
#include "app/objects/fields/FieldVariant.h"
#include "wximpl/base/Win32Types.h"

namespace field_args {

// Element i of an array value; of a plain value, the value itself as
// element 0 and nothing beyond.
inline bool Has(const CFieldVariant& v, int i) {
  return v.Kind() == CFieldVariant::kArray ? i < v.ArraySize() : i == 0;
}

inline const CFieldVariant& At(const CFieldVariant& v, int i) {
  static const CFieldVariant empty;
  if (v.Kind() == CFieldVariant::kArray) return v.Array(i);
  return i == 0 ? v : empty;
}

inline int IntOr(const CFieldVariant& v, int i, int fallback) { return Has(v, i) ? At(v, i).ToInt() : fallback; }

}  // namespace field_args

template <class T>
class CFieldEx : public CFieldBase {
 public:
  // A field of its own: (setter, id, display name, scripting name, value
  // type, resource number).
  template <class F>
  CFieldEx(F setter, unsigned id, const CString& name, const CString& scriptName, unsigned valueType,
           unsigned resourceId)
      : CFieldBase(id, name, scriptName, valueType, resourceId) {
    Bind(setter);
  }
  // The field of a registered row, with the row's names, type and extras.
  template <class F>
  CFieldEx(F setter, const CFieldBase& row) : CFieldBase(row) {
    Bind(setter);
  }

  int HasPFUNC() const override { return 1; }

  // Calls the setter with the arguments taken from the pair's new value;
  // 1 when it called it, 0 when the value gave no call (kind 13 with an
  // array of another length) or there is no object.
  int ExecutePFUNC(T* object, const OldAndNewVar& change) const {
    if (!object) return 0;
    return m_call(object, change.m_NewValue);
  }

  int m_nPFuncType = -1;

 private:
  using Call = std::function<int(T*, const CFieldVariant&)>;

  template <class R>
  void Bind(R (T::*f)(int, int)) {
    Set(1, [f](T* o, const CFieldVariant& v) {
      (o->*f)(field_args::At(v, 0).ToInt(), field_args::IntOr(v, 1, 1));
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(unsigned long)) {
    Set(2, [f](T* o, const CFieldVariant& v) {
      (o->*f)(v.ToULong());
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(DWORD)) {
    Set(2, [f](T* o, const CFieldVariant& v) {
      (o->*f)(static_cast<DWORD>(v.ToULong()));
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(int)) {
    Set(3, [f](T* o, const CFieldVariant& v) {
      (o->*f)(v.ToInt());
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(double, int)) {
    Set(4, [f](T* o, const CFieldVariant& v) {
      (o->*f)(field_args::At(v, 0).ToDouble(), field_args::IntOr(v, 1, 1));
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(double)) {
    Set(5, [f](T* o, const CFieldVariant& v) {
      (o->*f)(v.ToDouble());
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(const CString&)) {
    Set(6, [f](T* o, const CFieldVariant& v) {
      (o->*f)(v.ToString());
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(double, double)) {
    Set(9, [f](T* o, const CFieldVariant& v) {
      (o->*f)(field_args::At(v, 0).ToDouble(), field_args::At(v, 1).ToDouble());
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(CString, int)) {
    Set(10, [f](T* o, const CFieldVariant& v) {
      (o->*f)(field_args::At(v, 0).ToString(), field_args::IntOr(v, 1, 1));
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(const CString&, int)) {
    Set(10, [f](T* o, const CFieldVariant& v) {
      (o->*f)(field_args::At(v, 0).ToString(), field_args::IntOr(v, 1, 1));
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(CString)) {
    Set(11, [f](T* o, const CFieldVariant& v) {
      (o->*f)(v.ToString());
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(unsigned long, int)) {
    Set(12, [f](T* o, const CFieldVariant& v) {
      (o->*f)(v.ToULong(), 1);
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(DWORD, int)) {
    Set(12, [f](T* o, const CFieldVariant& v) {
      (o->*f)(static_cast<DWORD>(v.ToULong()), 1);
      return 1;
    });
  }
  template <class R>
  void Bind(R (T::*f)(int, int, int)) {
    Set(13, [f](T* o, const CFieldVariant& v) {
      if (v.Kind() == CFieldVariant::kArray) {
        int count = v.ArraySize();
        if (count < 1 || count > 3) return 0;
      }
      (o->*f)(field_args::At(v, 0).ToInt(), field_args::IntOr(v, 1, 1), field_args::IntOr(v, 2, 2));
      return 1;
    });
  }

  void Set(int kind, Call call) {
    m_nPFuncType = kind;
    m_call = std::move(call);
  }

  Call m_call;
};
