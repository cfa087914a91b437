// CSerialNum: the identity of every object the project names (scene objects,
// store entries, routes, saved locations, hot-link items): a serial number
// and an instance part, written "%u_%u" (instance part first) as the
// object's unique text towards the page, the message center and the store's
// serial index. Serial numbers come from one process-wide generator, which
// the message center draws from as well.
//
// The generator hands out neither 0 ("no serial") nor 0xFFFFFFFF (the
// written -1): past 0xFFFFFFFE it wraps to 100001, and from then on it skips
// every number a live identity holds. The live identities are kept in one
// process-wide set (identity parts and messages register themselves), which
// is consulted only after a wrap.
//
// The class also keeps the project's auto start: the one tree item (route,
// location or object) whose default command runs when a project has loaded.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/identity/ObjectManagerItem.h"
#include "wximpl/string/String.h"

class CMenu;

class CSerialNum : public CObjectManagerItem {
 public:
  // The refused value: -1 written as a 32-bit number.
  static constexpr unsigned long kNoSerialValue = 0xFFFFFFFFul;
  // The largest number the generator hands out, and where it goes on past
  // it.
  static constexpr unsigned long kMaxSerial = 0xFFFFFFFEul;
  static constexpr unsigned long kWrapSerial = 100000ul;
  // The instance part of objects read outside a project load.
  static constexpr unsigned long kOutsideLoadInstance = 0xFFFFFFFFul;
  // The auto-start toggle command.
  static constexpr unsigned kCmdAutoStart = 34007;
  // The string-table warning of a malformed "StartMode" number.
  static constexpr unsigned kMsgBadAutoStart = 20103;

  // The last serial number given; every new number is the generator plus
  // one (skipping 0, 0xFFFFFFFF and, after a wrap, the live numbers).
  static unsigned long m_nSerialGenerator;
  // The offset added to every serial read from a record (an import).
  static unsigned long m_nSerialAdjust;
  // The instance part of the auto-start object.
  static int m_nProfileIndex;
  static unsigned long m_uiSerialNumAutoStart;
  static CSerialNum* m_pSerialNumAutoStart;

  CSerialNum();
  virtual ~CSerialNum();
  // A copy takes over the serial number and the instance part (an object
  // copy gives the copy a new number afterwards).
  CSerialNum(const CSerialNum& other);
  CSerialNum& operator=(const CSerialNum& other);

  // Reads the "SN" item of record; 0 when the number is malformed (the
  // object then has none), else 1.
  virtual int Load(const CString& record);
  // " (SN) %d", empty without a serial number.
  virtual CString GetStringToSave();
  virtual void DisableMenuItems(CMenu* /*menu*/) {}
  // 34007 makes this object the auto-start object or clears the choice.
  virtual void OnCommand(unsigned command);

  // Gives the object the generator's next number when it has none; the
  // serial number.
  unsigned long SetSerialNumber();
  // "%u_%u" of instance part and serial number; empty without a number.
  CString GetUniqSerial() const;
  // The same text in the shared buffer (also without a number); the next
  // call overwrites it.
  const char* StaticGetUniqSerial() const;
  int IsEqualSerial(unsigned long serial, unsigned long instance) const {
    return serial == m_nSerialNumber && instance == m_nInstance;
  }
  bool HasSerialNumber() const { return m_nSerialNumber != 0; }
  // Sets the serial number directly (a copy, a store registration); keeps
  // the live set up to date.
  void SetSerial(unsigned long serial);

  // Raises the generator to value when that is greater; 0xFFFFFFFF is
  // refused with a log line.
  static void UpdateSerialGenerator(unsigned long value);
  // The generator's next number (skipping 0, 0xFFFFFFFF and, after a wrap,
  // every live number), which becomes the generator.
  static unsigned long NextSerial();
  // The live numbers of identity parts other than CSerialNum (messages)
  // register and release themselves here.
  static void AddLiveSerial(unsigned long serial);
  static void RemoveLiveSerial(unsigned long serial);
  // Back to the start of a process (tests): generator 100, no wrap, no
  // adjust, no auto start, the shared buffer cleared.
  static void ResetForTests();

  // --- The auto start ---
  static int LoadAutoStart(const CString& value, int instance);
  static CString GetStringToSaveAutoStart();
  // Sends the camera home, finds the auto-start object and runs its
  // default command once, then selects its node. 0 without an auto start.
  static int RunAutoStart();
  static void SetAutoStart(CSerialNum* object);
  // The route with the serial number and m_nProfileIndex, else the store's
  // entry; null when neither has one.
  static CSerialNum* FindStartMode(unsigned long serial);
  // Forgets the auto-start object and its number (the project closed).
  static void ClearAutoStart() {
    m_pSerialNumAutoStart = nullptr;
    m_uiSerialNumAutoStart = 0;
  }

  unsigned long m_nSerialNumber = 0;
  unsigned long m_nInstance = 0;

 private:
  void Register();
  void Unregister();
};
