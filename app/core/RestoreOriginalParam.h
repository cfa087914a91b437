// CRestoreOriginalParamHelper: a scope object of the project load. An import
// saves the open project's path and folder and puts them back at the end of
// the load; every load ends with the unit conversion of the call switched
// off and the source coordinate system released.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CMain;

class CRestoreOriginalParamHelper {
 public:
  explicit CRestoreOriginalParamHelper(CMain& main) : m_main(main) {}
  ~CRestoreOriginalParamHelper();
  CRestoreOriginalParamHelper(const CRestoreOriginalParamHelper&) = delete;
  CRestoreOriginalParamHelper& operator=(const CRestoreOriginalParamHelper&) = delete;

  // Saves the folder and *projectPath, then makes dir's folder current.
  void SetOriginalParameter(const CString& dir, CString* projectPath);

 private:
  CMain& m_main;
  CString m_strSavedPath;
  CString m_strSavedDir;
  CString* m_pRestore = nullptr;
};
