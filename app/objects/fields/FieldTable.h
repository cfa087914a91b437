// The table of the property fields: every editable property of the scene
// objects and shapes, in the order of registration (which decides the order
// of the name searches). The setters are not here: each class binds its
// setters into its rows by id (CMapField::Bind), so a row of a class that
// is not linked, or not yet bound, reports HasPFUNC 0.
#pragma once

#include <cstddef>

struct CFieldRow {
  // Signature kind of a row whose class applies the field itself.
  static constexpr int kNoSetter = -1;

  unsigned m_nID;
  const char* m_pszName;
  const char* m_pszScriptName;
  unsigned m_nValueType;
  unsigned m_nResourceID;
  // The signature kind of the row's setter (0-6, 9-13), or kNoSetter.
  int m_nKind;
  // The class that reports and applies the field; null for none.
  const char* m_pszClass;
};

// The rows, in registration order.
const CFieldRow* FieldTableRows();
std::size_t FieldTableSize();
