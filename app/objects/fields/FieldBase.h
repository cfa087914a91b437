// One registered property field: its id, names, value type and the data
// the feature layers read (allowed values, conversion callback, the field
// whose value stands in for it). A plain field has no setter; the class
// that owns it applies it itself.
#pragma once

#include <list>

#include "app/objects/fields/FieldVariant.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class CFieldBase {
 public:
  // Bit of m_nFlags: the field has a list of allowed values.
  static constexpr unsigned kHasValueList = 1;

  using ConvertFunc = CString (*)(double* value, int flag);

  CFieldBase(unsigned id, const CString& name, const CString& scriptName, unsigned valueType,
             unsigned resourceId)
      : m_nID(id), m_strName(name), m_strScriptName(scriptName), m_nResourceID(resourceId),
        m_nValueType(valueType) {}
  CFieldBase(const CFieldBase&) = default;
  CFieldBase& operator=(const CFieldBase&) = delete;
  virtual ~CFieldBase() = default;

  // 1 when the field applies changes through a setter.
  virtual int HasPFUNC() const { return 0; }

  // Converts value in place through the conversion callback with the
  // direction flag (its returned text is not used); 0, value unchanged,
  // when the field has no callback.
  int ExecuteConversionFunc(double& value, int flag) const {
    if (!m_pfnConvert) return 0;
    m_pfnConvert(&value, flag);
    return 1;
  }

  unsigned m_nID;
  CString m_strName;
  CString m_strScriptName;
  unsigned m_nResourceID;
  unsigned m_nValueType;
  CString m_strInfo;
  unsigned m_nFlags = 0;
  // The values the field takes in turn when a layer applies it (a
  // building's faces, for instance).
  std::list<CFieldVariant> m_listValues;
  ConvertFunc m_pfnConvert = nullptr;
  unsigned m_nValueFieldID = 0;
};
