#include "app/core/RestoreOriginalParam.h"

#include "app/base/units/Units.h"
#include "app/core/Main.h"

void CRestoreOriginalParamHelper::SetOriginalParameter(const CString& dir, CString* projectPath) {
  // The process's current directory reports nothing on this platform, so the
  // folder saved is the one the current directory stands for: the open
  // project's, as the last SetCurrDir kept it (an empty one would lose it).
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
