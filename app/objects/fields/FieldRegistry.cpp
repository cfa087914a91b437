/*
 * Builds the field registry on first use by running the collected registrars, then finds fields by
 * id.
 */
#include "app/objects/fields/FieldRegistry.h"

#include <utility>

namespace {

std::vector<CMapField::Registrar>& Registrars() {
  // Constructed on first call, so registrars can be added during static initialisation in whatever
  // order the files run.
  static std::vector<CMapField::Registrar> registrars;
  return registrars;
}

}  // namespace

CMapField& CMapField::GetObject() {
  static CMapField* registry = [] {
    auto* made = new CMapField;
    // Runs once: a registrar added later is not called. Registrars must use the reference passed
    // in, since calling GetObject here would re-enter the static's initialisation.
    made->Init();
    return made;
  }();
  return *registry;
}

int CMapField::AddRegistrar(Registrar registrar) {
  Registrars().push_back(registrar);
  return 1;
}

void CMapField::Init() {
  OV_ASSERT(m_fields.empty());
  for (Registrar registrar : Registrars()) registrar(*this);
}

int CMapField::AddField(std::unique_ptr<CFieldBase> field) {
  OV_ASSERT(field && !m_fields.count(field->m_nID) && m_fields.size() <= 256);
  // Does not own the field; the map does.
  m_pLastField = field.get();
  unsigned id = field->m_nID;
  m_fields[id] = std::move(field);
  return 1;
}

int CMapField::AddField(unsigned id, const CString& name, const CString& scriptName,
                        unsigned valueType, unsigned resourceId) {
  return AddField(std::make_unique<CFieldBase>(id, name, scriptName, valueType, resourceId));
}

CFieldBase* CMapField::GetField(unsigned id) const {
  auto it = m_fields.find(id);
  return it == m_fields.end() ? nullptr : it->second.get();
}
