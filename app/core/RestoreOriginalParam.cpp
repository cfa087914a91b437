#include "app/core/RestoreOriginalParam.h"

#include "app/base/units/Units.h"
#include "app/core/Main.h"

void CRestoreOriginalParamHelper::SetOriginalParameter(const CString& dir, CString* projectPath) {
  m_strSavedDir = m_main.m_strProjectDir;
  m_strSavedPath = projectPath ? *projectPath : CString();
  m_main.SetCurrDir(dir);
  m_pRestore = projectPath;
}

CRestoreOriginalParamHelper::~CRestoreOriginalParamHelper() {
  if (m_pRestore) {
    m_main.SetCurrDir(m_strSavedDir);
    *m_pRestore = m_strSavedPath;
  }
  CUnits::SetUseConversion(-1);
  long handle = CUnits::SetUseSourceCS(-1);
  CUnits::ReleaseCSHandle(handle);
}
