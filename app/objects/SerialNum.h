// CSerialNum: the class-wide serial numbers of the scene objects. The
// generator hands out numbers; the adjust value is the offset the object
// readers add to the numbers they read while a project is imported into the
// open one, so the imported objects never take the numbers of the open ones.
// Threads: the browser's thread only.
#pragma once

class CSerialNum {
 public:
  static unsigned long m_nSerialGenerator;
  static unsigned long m_nSerialAdjust;
  // Lifts the generator to at least value.
  static void UpdateSerialGenerator(unsigned long value) {
    if (value > m_nSerialGenerator) m_nSerialGenerator = value;
  }
};
