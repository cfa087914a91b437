/*
 * Builds and searches the process-wide registry of property fields. The first GetObject creates
 * it, and Init fills it from the fixed table and then runs the binders, which replace plain rows
 * with ones that carry setters. Name lookups walk a sorted view of the id map, so the order in
 * which fields were registered decides between matches in the same bucket. Pointers to fields last
 * only until a row is rebound or Erase deletes the registry.
 */
#include "app/objects/fields/MapField.h"

#include <algorithm>
#include <utility>

#include "app/base/units/Units.h"
#include "app/objects/fields/FieldExchange.h"

namespace {

// Returns a reference to the pointer so that GetObject and Erase can both replace it.
CMapField*& SingleRegistry() {
  static CMapField* registry = nullptr;
  return registry;
}

// A function-local static exists from its first use, so AddRegistrar also works while other files'
// globals are still being initialised.
std::vector<CMapField::Registrar>& Registrars() {
  static std::vector<CMapField::Registrar> registrars;
  return registrars;
}

// 0x20004 >> 4 is 0x2000, which gives bucket 0; 0x2002C gives 0x2002 and so bucket 2.
unsigned Bucket(unsigned id) { return (id >> 4) % 256; }

}  // namespace

CMapField::~CMapField() {
  for (const auto& entry : m_fields) OV_ASSERT(entry.second.field != nullptr);
}

CMapField& CMapField::GetObject() {
  CMapField*& registry = SingleRegistry();
  if (!registry) {
    // The pointer is stored before Init runs, so a binder that calls GetObject gets this registry
    // instead of creating another.
    registry = new CMapField;
    registry->Init();
  }
  return *registry;
}

void CMapField::Erase() {
  CMapField*& registry = SingleRegistry();
  delete registry;
  registry = nullptr;
}

int CMapField::AddRegistrar(Registrar registrar) {
  std::vector<Registrar>& registrars = Registrars();
  if (std::find(registrars.begin(), registrars.end(), registrar) != registrars.end()) return 1;
  registrars.push_back(registrar);
  // A binder added after the registry was filled would miss Init's loop, so it runs here at once.
  if (CMapField* registry = SingleRegistry()) registrar(*registry);
  return 1;
}

void CMapField::Init() {
  OV_ASSERT(m_fields.empty());
  const CFieldRow* rows = FieldTableRows();
  for (std::size_t i = 0; i < FieldTableSize(); ++i) {
    const CFieldRow& row = rows[i];
    // Kinds 7 and 8 name no signature, and none lies above 13.
    OV_ASSERT(row.m_nKind == CFieldRow::kNoSetter ||
              (row.m_nKind >= 0 && row.m_nKind <= 13 && row.m_nKind != 7 && row.m_nKind != 8));
    AddField(row.m_nID, CString(row.m_pszName), CString(row.m_pszScriptName), row.m_nValueType,
             row.m_nResourceID);
    // AddField has just created this entry; Bind later checks each setter's kind against the value
    // stored here.
    m_fields[row.m_nID].tableKind = row.m_nKind;
    // The extras of four rows.
    switch (row.m_nID) {
      case 0x20004: m_pLastField->m_pfnConvert = &CUnits::CallbackConvertYaw; break;
      case 0x20006: m_pLastField->m_pfnConvert = &CUnits::CallbackConvertRoll; break;
      case 0x2002C:
        // Each value goes to the head of the list, which then reads 1, 0.
        m_pLastField->m_nFlags |= CFieldBase::kHasValueList;
        m_pLastField->m_listValues.push_front(CFieldVariant::Int(0));
        m_pLastField->m_listValues.push_front(CFieldVariant::Int(1));
        break;
      case 0x20028: m_pLastField->m_nValueFieldID = 0x20003; break;
      default: break;
    }
  }
  // A binder may add a binder; take them by index.
  for (std::size_t i = 0; i < Registrars().size(); ++i) Registrars()[i](*this);
}

int CMapField::AddField(std::unique_ptr<CFieldBase> field) {
  OV_ASSERT(field != nullptr);
  OV_ASSERT(!m_fields.count(field->m_nID));
  // At most 257 fields: the 258th is refused.
  OV_ASSERT(m_fields.size() <= 256);
  m_pLastField = field.get();
  // The id is read before the move below leaves field null; m_pLastField stays valid because only
  // ownership moves.
  unsigned id = field->m_nID;
  Entry& entry = m_fields[id];
  entry.field = std::move(field);
  entry.order = m_nNextOrder++;
  return 1;
}

int CMapField::AddField(unsigned id, const CString& name, const CString& scriptName, unsigned valueType,
                        unsigned resourceId) {
  return AddField(std::make_unique<CFieldBase>(id, name, scriptName, valueType, resourceId));
}

CFieldBase* CMapField::GetField(unsigned id) const {
  auto it = m_fields.find(id);
  return it == m_fields.end() ? nullptr : it->second.field.get();
}

std::vector<const CFieldBase*> CMapField::GetSearchOrder() const {
  std::vector<const Entry*> entries;
  entries.reserve(m_fields.size());
  for (const auto& entry : m_fields) entries.push_back(&entry.second);
  std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) {
    unsigned ba = Bucket(a->field->m_nID);
    unsigned bb = Bucket(b->field->m_nID);
    if (ba != bb) return ba < bb;
    // Newest first within a bucket: of 0x20004 and 0x20006, both in bucket 0, the one registered
    // later is found first.
    return a->order > b->order;
  });
  std::vector<const CFieldBase*> order;
  order.reserve(entries.size());
  for (const Entry* entry : entries) order.push_back(entry->field.get());
  return order;
}

bool CMapField::KindsAgree(int table, int bound) {
  if (table == bound) return true;
  // A row of kind 0 accepts a setter of kind 1 and the reverse, but a row of kind 6 refuses kind
  // 1.
  if ((table == 0 || table == 1) && (bound == 0 || bound == 1)) return true;
  return (table == 6 || table == 11) && (bound == 6 || bound == 11);
}

bool CMapField::Matches(const CFieldBase& field, const CString& name) {
  return field.m_strScriptName == name || field.m_strName.CompareNoCase(name) == 0;
}

unsigned CMapField::GetFieldIdBy(const CString& name, IFieldExchange* object) const {
  // The fields the object exposes, asked once for the whole search.
  CFieldValueMap exposed;
  if (object) exposed = object->GetPropertyFieldMap();
  for (const CFieldBase* field : GetSearchOrder())
    if (Matches(*field, name) && (!object || exposed.IsFieldExist(field->m_nID))) return field->m_nID;
  return 0;
}

// Existing contents of ids are kept, so a caller that reuses the vector must clear it first.
void CMapField::GetFieldIdsBy(const CString& name, std::vector<unsigned>& ids) const {
  for (const CFieldBase* field : GetSearchOrder())
    if (Matches(*field, name)) ids.push_back(field->m_nID);
}

unsigned CMapField::CheckPropertyValid(const CString& name, IFieldExchange* object) const {
  unsigned id = GetFieldIdBy(name, object);
  // The thrown type is const char*, so a handler for std::exception does not catch it.
  if (!id) throw kNotFound;
  return id;
}

unsigned CMapField::CheckPropertyValid(const _bstr_t& name, IFieldExchange* object) const {
  return CheckPropertyValid(CString(static_cast<const char*>(name)), object);
}
