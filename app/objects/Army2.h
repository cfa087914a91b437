// CArmy2: the store of the project's scene objects. In this form it holds
// none; the controller raises its loading mark and lowers its ready mark
// around Load, as it will when the objects are read.
// Threads: the browser's thread only.
#pragma once

class COVProfile;

class CArmy2 {
 public:
  int Load(COVProfile&, int) { return 1; }
  void UnLoad() {}
  void* GetObject(unsigned long) { return nullptr; }
  void* FindSerial(unsigned long) { return nullptr; }

  int m_bLoading = 0;
  int m_bReady = 1;
};
