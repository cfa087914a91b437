// CSerialNum: the identity of an object of the project, two numbers written
// "%u_%u" (the serial number and the instance), and the class-wide serial
// numbers. The generator is the last number handed out; the adjust value is
// the offset the object readers add to the numbers they read while a project
// is imported into the open one, so the imported objects never take the
// numbers of the open ones. A serial number of 0 means "none yet".
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CProfile;

class CSerialNum {
 public:
  // The largest serial number: the numbers are written as 32-bit values,
  // and the all-ones value is the refused -1.
  static constexpr unsigned long kMaxSerial = 0xFFFFFFFEul;

  static unsigned long m_nSerialGenerator;
  static unsigned long m_nSerialAdjust;
  // Lifts the generator to value when that is higher; -1 (any value beyond
  // kMaxSerial) is refused.
  static void UpdateSerialGenerator(unsigned long value) {
    if (value > kMaxSerial) return;
    if (value > m_nSerialGenerator) m_nSerialGenerator = value;
  }

  CSerialNum() = default;
  // An auto-start object that goes away is no longer the auto start.
  virtual ~CSerialNum();
  CSerialNum(const CSerialNum&) = default;
  CSerialNum& operator=(const CSerialNum&) = default;

  // Reads the "(SN)" part of the current record of profile ("%u_%u"), the
  // import adjust added to the serial number. A missing or malformed part,
  // or one whose number leaves the 32-bit range, leaves the object without
  // a number. Never throws.
  void Load(CProfile& profile);
  // " (SN) %u_%u", or empty when the object has no number.
  CString GetStringToSave() const;
  // Gives the object the next number of the generator when it has none.
  void SetSerialNumber();
  // "%u_%u", empty when the object has no number.
  CString GetUniqSerial() const;
  // 1 when the object's identity is (serial, instance).
  int IsEqualSerial(unsigned long serial, unsigned long instance) const {
    return m_nSerialNumber != 0 && serial == m_nSerialNumber && instance == m_nInstance;
  }
  bool HasSerialNumber() const { return m_nSerialNumber != 0; }
  // The object's own commands (none in this form).
  virtual void OnCommand(unsigned /*command*/) {}

  unsigned long m_nSerialNumber = 0;
  unsigned long m_nInstance = 0;

  // --- The project's auto start: the one item (route, location or object)
  // whose default command runs when a project has loaded ---
  // The string-table warning of a malformed "StartMode" number.
  static constexpr unsigned kMsgBadAutoStart = 20103;
  // Reads the auto-start serial number from a "StartMode" value (the first
  // of the tags "SN", "rt", "ft" and "att" present); a malformed number
  // (not a number, negative) warns and leaves none. 1.
  static int LoadAutoStart(const CString& value, int instance);
  // " (SN) <number>" of the auto-start object, empty without one.
  static CString GetStringToSaveAutoStart();
  // Sends the camera home, then finds the auto-start object and runs its
  // default command. 0 when there is no auto start, else 1.
  static int RunAutoStart();
  // Makes object the auto-start object (null clears the object and keeps
  // the number).
  static void SetAutoStart(CSerialNum* object);
  // The route or store entry of the serial number; null in this form, as
  // neither keeps serial numbers yet.
  static CSerialNum* FindStartMode(unsigned long serial);
  // Forgets the auto-start object and its number (the project closed).
  static void ClearAutoStart() {
    m_pSerialNumAutoStart = nullptr;
    m_uiSerialNumAutoStart = 0;
  }

  static int m_nProfileIndex;
  static unsigned long m_uiSerialNumAutoStart;
  static CSerialNum* m_pSerialNumAutoStart;
};
