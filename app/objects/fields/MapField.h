// The property-field registry: the fields of the table (FieldTable.h) by id,
// searched by name in map order, with the setters each class binds into its
// rows. The single registry is created on first use (GetObject) and erased
// for tests (Erase).
//
// Field ids reach the registry from layer descriptions, so an id that is
// not registered answers null and a field without a setter (or bound to
// another class) is skipped when applied; only the programming errors of
// the fixed table (a duplicate id, a 258th field, Init twice, a setter kind
// the table cannot hold) are fatal assertions.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "app/objects/fields/FieldBase.h"
#include "app/objects/fields/FieldEx.h"
#include "app/objects/fields/FieldTable.h"
#include "app/objects/fields/FieldValueMap.h"
#include "wximpl/base/Assert.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class IFieldExchange;

class CMapField {
 public:
  // A function that binds the setters of one family of classes.
  using Registrar = void (*)(CMapField&);

  // The text CheckPropertyValid throws when no field matches.
  static constexpr const char* kNotFound = "Property Name dosn't found";

  // An empty registry; GetObject's registry is filled by Init.
  CMapField() = default;
  CMapField(const CMapField&) = delete;
  CMapField& operator=(const CMapField&) = delete;
  virtual ~CMapField();

  // The single registry: created, filled and bound on first use.
  static CMapField& GetObject();
  // Deletes the single registry; the next GetObject makes a new one.
  static void Erase();
  // Adds a binder of setters (once); it runs on every registry that Init
  // fills, and at once on the registry that exists already.
  static int AddRegistrar(Registrar registrar);

  // Registers the table's fields in its order, completes the rows with
  // extras, then runs the binders. The registry must be empty.
  void Init();
  // Takes ownership; a duplicate id or a registry that already holds more
  // than 256 fields is a fatal assertion. 1.
  int AddField(std::unique_ptr<CFieldBase> field);
  int AddField(unsigned id, const CString& name, const CString& scriptName, unsigned valueType,
               unsigned resourceId = 0);

  // Binds a setter of class T into the registered row of id, keeping the
  // row's place, names, type and extras. The row must name a setter of the
  // same signature kind (fatal assertion otherwise: the binders are code).
  template <class T, class F>
  void Bind(unsigned id, F setter) {
    auto it = m_fields.find(id);
    OV_ASSERT(it != m_fields.end());
    Entry& entry = it->second;
    auto field = std::make_unique<CFieldEx<T>>(setter, *entry.field);
    OV_ASSERT(KindsAgree(entry.tableKind, field->m_nPFuncType));
    field->m_nPFuncType = entry.tableKind;
    if (m_pLastField == entry.field.get()) m_pLastField = field.get();
    entry.field = std::move(field);
  }

  // The field of an id; null when the id is not registered.
  CFieldBase* GetField(unsigned id) const;
  int GetCount() const { return static_cast<int>(m_fields.size()); }
  // The fields in map order: buckets (id >> 4) modulo 256 in turn, within
  // a bucket the most recently registered first.
  std::vector<const CFieldBase*> GetSearchOrder() const;

  // The id of the first field in map order whose scripting name equals name
  // (case-sensitive) or whose display name equals it ignoring case, and
  // that object exposes (any field when object is null); 0 when none.
  unsigned GetFieldIdBy(const CString& name, IFieldExchange* object) const;
  // Appends the id of every matching field in map order.
  void GetFieldIdsBy(const CString& name, std::vector<unsigned>& ids) const;
  // GetFieldIdBy; throws kNotFound (a character string) when none matches.
  unsigned CheckPropertyValid(const CString& name, IFieldExchange* object) const;
  unsigned CheckPropertyValid(const _bstr_t& name, IFieldExchange* object) const;

  // Applies the set's change of the id to the object through the field's
  // setter; 1 when a setter ran. An id the set does not hold, a field that
  // is not registered or whose setter belongs to another class is skipped;
  // a registered field without a bound setter is a programming error (the
  // class applies only its own fields, which it binds first).
  template <class T>
  static int Apply(T* object, const CFieldValueMap& map, unsigned id) {
    const OldAndNewVar* pair = map.Lookup(id);
    if (!pair) return 0;
    CFieldBase* registered = GetObject().GetField(id);
    if (!registered) return 0;
    OV_ASSERT(registered->HasPFUNC());
    auto* field = dynamic_cast<CFieldEx<T>*>(registered);
    if (!field) return 0;
    return field->ExecutePFUNC(object, *pair);
  }

 private:
  struct Entry {
    std::unique_ptr<CFieldBase> field;
    unsigned order = 0;                    // registration sequence
    int tableKind = CFieldRow::kNoSetter;  // the setter kind the table names
  };

  // Whether a setter of kind bound fits a row of kind table: the same
  // kind, or the two forms of one (0 and 1 take (int, int), 6 and 11 a text).
  static bool KindsAgree(int table, int bound);
  static bool Matches(const CFieldBase& field, const CString& name);

  std::map<unsigned, Entry> m_fields;
  unsigned m_nNextOrder = 0;
  CFieldBase* m_pLastField = nullptr;
};
