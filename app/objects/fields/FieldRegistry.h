// The property-field registry: every editable property is a field with an id,
// names and a value type; a field with a setter applies a change to an
// object of its class (CFieldEx<T>::ExecutePFUNC).
#pragma once

#include <functional>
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
// decides how the pair's new value becomes its arguments. A setter's result,
// where it has one, is not used.
template <class T>
class CFieldEx : public CFieldBase {
 public:
  // Kind 2: (unsigned long).
  template <class R>
  CFieldEx(R (T::*f)(unsigned long), unsigned id, const CString& n, const CString& s, unsigned t,
           unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(2),
        m_call([f](T* o, const CFieldVariant& v) { (o->*f)(v.ToULong()); }) {}
  // Kind 3: (int).
  template <class R>
  CFieldEx(R (T::*f)(int), unsigned id, const CString& n, const CString& s, unsigned t, unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(3),
        m_call([f](T* o, const CFieldVariant& v) { (o->*f)(v.ToInt()); }) {}
  // Kind 4: (double, int); a plain value passes 1 as the second argument.
  template <class R>
  CFieldEx(R (T::*f)(double, int), unsigned id, const CString& n, const CString& s, unsigned t,
           unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(4),
        m_call([f](T* o, const CFieldVariant& v) {
          if (v.ArraySize() >= 2)
            (o->*f)(v.Array(0).ToDouble(), v.Array(1).ToInt());
          else
            (o->*f)(v.ToDouble(), 1);
        }) {}
  // Kind 5: (double).
  template <class R>
  CFieldEx(R (T::*f)(double), unsigned id, const CString& n, const CString& s, unsigned t,
           unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(5),
        m_call([f](T* o, const CFieldVariant& v) { (o->*f)(v.ToDouble()); }) {}
  // Kind 6: (const CString&).
  template <class R>
  CFieldEx(R (T::*f)(const CString&), unsigned id, const CString& n, const CString& s, unsigned t,
           unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(6),
        m_call([f](T* o, const CFieldVariant& v) { (o->*f)(v.ToString()); }) {}
  // Kind 11: (CString) by value.
  template <class R>
  CFieldEx(R (T::*f)(CString), unsigned id, const CString& n, const CString& s, unsigned t,
           unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(11),
        m_call([f](T* o, const CFieldVariant& v) { (o->*f)(v.ToString()); }) {}
  // Kind 13: (int, int, int); an array gives one to three leading
  // arguments (the rest 1 and 2), an array of another length calls nothing.
  template <class R>
  CFieldEx(R (T::*f)(int, int, int), unsigned id, const CString& n, const CString& s, unsigned t,
           unsigned r)
      : CFieldBase(id, n, s, t, r), m_nPFuncType(13),
        m_call([f](T* o, const CFieldVariant& v) {
          if (v.Kind() != CFieldVariant::kArray) {
            (o->*f)(v.ToInt(), 1, 2);
            return;
          }
          int count = v.ArraySize();
          if (count < 1 || count > 3) return;
          int a1 = count >= 2 ? v.Array(1).ToInt() : 1;
          int a2 = count >= 3 ? v.Array(2).ToInt() : 2;
          (o->*f)(v.Array(0).ToInt(), a1, a2);
        }) {}

  int HasPFUNC() const override { return 1; }

  int ExecutePFUNC(T* object, const OldAndNewVar& change) const {
    m_call(object, change.m_NewValue);
    return 1;
  }

  int m_nPFuncType;

 private:
  std::function<void(T*, const CFieldVariant&)> m_call;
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
  // Registers a field applied through a setter of class T.
  template <class T, class F>
  int AddSetter(F setter, unsigned id, const char* name, const char* scriptName, unsigned valueType,
                unsigned resourceId) {
    return AddField(std::make_unique<CFieldEx<T>>(setter, id, CString(name), CString(scriptName),
                                                  valueType, resourceId));
  }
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
