// CControlData: the base of the application's controls (the render window
// and the object tree), which the controller registers by number and asks to
// read their part of a project and to let it go again.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class COVProfile;

class CControlData {
 public:
  CControlData() = default;
  virtual ~CControlData();
  CControlData(const CControlData&) = delete;
  CControlData& operator=(const CControlData&) = delete;

  // Reads the control's part of a project; 1 on success. The base reads
  // nothing.
  virtual int Load(COVProfile& /*profile*/, int /*flags*/) { return 1; }
  // Lets go of what Load read.
  virtual void UnLoad() {}

  // The control's container (the window or tree that holds it), its name
  // and its number.
  void* m_pContainer = nullptr;
  CString m_strName;
  unsigned long m_nNumber = 0;
};
