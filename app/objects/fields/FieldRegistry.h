// The property-field registry: every editable property is a field with an id,
// names and a value type; a field with a setter applies a change to an
// object of its class (CFieldEx<T>::ExecutePFUNC).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/objects/fields/FieldValue.h"
#include "wximpl/base/Assert.h"
#include "wximpl/string/String.h"

class CFieldBase {
 public:
  CFieldBase(unsigned id, const CString& name, const CString& scriptName, unsigned valueType,
             unsigned resourceId)
      : m_nID(id), m_strName(name), m_strScriptName(scriptName), m_nResourceID(resourceId),
        m_nValueType(valueType) {}
  virtual ~CFieldBase() = default;
  virtual int HasPFUNC() const { return 0; }

  unsigned m_nID;
  CString m_strName;
  CString m_strScriptName;
  unsigned m_nResourceID;
  unsigned m_nValueType;
};

// A field applied through a setter of class T; the setter's signature kind
// decides how the new value becomes its arguments.
template <class T>
class CFieldEx : public CFieldBase {
 public:
  using Fn2 = void (T::*)(unsigned long);
  using Fn3 = void (T::*)(int);
  using Fn4 = void (T::*)(double, int);
  using Fn5 = void (T::*)(double);
  using Fn6 = void (T::*)(const CString&);

  CFieldEx(Fn2 f, unsigned id, const CString& n, const CString& s, unsigned t, unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(2), m_fn2(f) {}
  CFieldEx(Fn3 f, unsigned id, const CString& n, const CString& s, unsigned t, unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(3), m_fn3(f) {}
  CFieldEx(Fn4 f, unsigned id, const CString& n, const CString& s, unsigned t, unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(4), m_fn4(f) {}
  CFieldEx(Fn5 f, unsigned id, const CString& n, const CString& s, unsigned t, unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(5), m_fn5(f) {}
  CFieldEx(Fn6 f, unsigned id, const CString& n, const CString& s, unsigned t, unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(6), m_fn6(f) {}

  int HasPFUNC() const override { return 1; }

  int ExecutePFUNC(T* object, const OldAndNewVar& change) const {
    const CFieldVariant& v = change.m_NewValue;
    switch (m_nPFuncType) {
      case 2: (object->*m_fn2)(v.ToULong()); break;
      case 3: (object->*m_fn3)(v.ToInt()); break;
      case 4:
        if (v.Kind() == CFieldVariant::kArray && v.ArraySize() >= 2)
          (object->*m_fn4)(v.Array(0).ToDouble(), v.Array(1).ToInt());
        else
          (object->*m_fn4)(v.ToDouble(), 1);
        break;
      case 5: (object->*m_fn5)(v.ToDouble()); break;
      case 6: (object->*m_fn6)(v.ToString()); break;
      default: OvAssertFail(__FILE__, __LINE__);
    }
    return 1;
  }

  int m_nPFuncType;

 private:
  Fn2 m_fn2 = nullptr;
  Fn3 m_fn3 = nullptr;
  Fn4 m_fn4 = nullptr;
  Fn5 m_fn5 = nullptr;
  Fn6 m_fn6 = nullptr;
};

class CMapField {
 public:
  // A function that registers the fields of one class.
  using Registrar = void (*)(CMapField&);

  virtual ~CMapField() = default;

  // The single registry, created and filled on first use.
  static CMapField& GetObject();
  // Each class library adds the registration of its fields once, at load.
  static int AddRegistrar(Registrar registrar);

  void Init();
  // Takes ownership; a duplicate id is a fatal assertion. 1.
  int AddField(std::unique_ptr<CFieldBase> field);
  int AddField(unsigned id, const CString& name, const CString& scriptName, unsigned valueType,
               unsigned resourceId = 0);
  // The field of an id, or null when the id is not registered.
  CFieldBase* GetField(unsigned id) const;

  // Applies the set's change of the id to the object through the field's
  // setter. A registered field without a setter is a fatal assertion.
  template <class T>
  static void Apply(T* object, const CFieldValueMap& map, unsigned id) {
    const OldAndNewVar* pair = map.Lookup(id);
    if (!pair) return;
    CFieldBase* field = GetObject().GetField(id);
    OV_ASSERT(field && field->HasPFUNC());
    static_cast<CFieldEx<T>*>(field)->ExecutePFUNC(object, *pair);
  }

 private:
  std::map<unsigned, std::unique_ptr<CFieldBase>> m_fields;
  CFieldBase* m_pLastField = nullptr;
};
