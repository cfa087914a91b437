// CLomix: the root of the application's engine bridges. Every engine result
// passes its funnel TryLomix, which records the code and, unless the bridge
// is silent, shows a failure to the user or, during a page call, makes it
// the call's last error. Warnings (22000 to 22050) are recorded and never
// shown.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CLomix {
 public:
  CLomix() = default;
  virtual ~CLomix() = default;

  // Sets the silent flag: while it is set the funnel records codes only.
  void SetSilent(int silent) { m_nSilent = silent; }
  int IsSilent() const { return m_nSilent; }
  // The funnel; returns the code it was given.
  int TryLomix(int code);
  // The engine's text of the code.
  virtual CString TranslateError(int code);
  // The text of the last result.
  CString GetLastError() { return TranslateError(m_nLastResult); }
  int GetLastResult() const { return m_nLastResult; }

 protected:
  // The code of the last engine call passed through the funnel, or 1 when an
  // object bridge found no engine instance.
  int m_nLastResult = 0;
  int m_nSilent = 0;
};

// Silences a bridge for a scope, restoring "not silent" on every way out.
class CLomixSilence {
 public:
  explicit CLomixSilence(CLomix& bridge) : m_bridge(bridge) { m_bridge.SetSilent(1); }
  ~CLomixSilence() { m_bridge.SetSilent(0); }
  CLomixSilence(const CLomixSilence&) = delete;
  CLomixSilence& operator=(const CLomixSilence&) = delete;

 private:
  CLomix& m_bridge;
};
