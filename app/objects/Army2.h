// CArmy2: the store of the project's scene objects. In this form it holds
// none; the controller raises its loading mark and lowers its ready mark
// around Load, as it will when the objects are read. Its look-ups are
// virtual so that tests can stand a store with objects in its place.
// Threads: the browser's thread only.
#pragma once

class COVProfile;
class CSerialNum;

class CArmy2 {
 public:
  CArmy2() = default;
  virtual ~CArmy2() = default;
  CArmy2(const CArmy2&) = delete;
  CArmy2& operator=(const CArmy2&) = delete;

  int Load(COVProfile&, int) { return 1; }
  void UnLoad() {}
  // The identity of the object of an id; null when there is none.
  virtual CSerialNum* GetObject(unsigned long /*id*/) { return nullptr; }
  // The object whose identity is (serial, instance); null when none.
  virtual CSerialNum* FindSerial(unsigned long /*serial*/, unsigned long /*instance*/) { return nullptr; }

  int m_bLoading = 0;
  int m_bReady = 1;
};
