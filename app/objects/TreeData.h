// CTreeData: the data of one item of the object tree, the base of every
// object the tree shows (saved locations, groups and scene objects). It
// keeps the item's name, its kind and its default command (the command a
// double click or the page's fly-to sends). In this form its record parts
// are neither read nor written and its commands do nothing; the tree and
// the scene objects grow it.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class CTreeData {
 public:
  // The commands shared by the camera, the locations, the routes and the
  // scene objects.
  static constexpr unsigned kCmdFly = 34000;
  static constexpr unsigned kCmdStop = 34001;
  static constexpr unsigned kCmdDelete = 34004;
  static constexpr unsigned kCmdJump = 34006;
  static constexpr unsigned kCmdTakeView = 34106;
  static constexpr unsigned kCmdCircle = 34208;
  static constexpr unsigned kCmdOval = 34209;
  static constexpr unsigned kCmdLine = 34210;
  static constexpr unsigned kCmdArc = 34211;
  static constexpr unsigned kCmdFlyToObject = 34309;

  explicit CTreeData(int kind) : m_nKind(kind) {}
  virtual ~CTreeData() = default;
  CTreeData(const CTreeData&) = delete;
  CTreeData& operator=(const CTreeData&) = delete;

  // Reads the tree parts of a record: true (nothing is read in this form).
  virtual bool Load(const CString& /*record*/) { return true; }
  // The tree parts of the record (none in this form).
  virtual CString GetStringToSave() { return CString(); }
  virtual void SetDescription(const CString& text) { m_strDescription = text; }
  virtual void OnCommand(unsigned /*command*/) {}
  // Shows (1) or hides (0) the item's object.
  virtual void Show(int visible) { m_bVisible = visible; }
  virtual int CanPlay() { return 1; }
  virtual int CanRecord() { return 0; }
  virtual int CanRotatePlay() { return 0; }
  // Whether the item is written into the project file.
  virtual int GetSaveInFlyFile() { return 1; }

  int GetKind() const { return m_nKind; }
  unsigned GetDefaultCommand() const { return m_nDefaultCommand; }
  void SetDefaultCommand(unsigned command) { m_nDefaultCommand = command; }

  CString m_strName;
  CString m_strDescription;
  int m_bVisible = 1;

 private:
  int m_nKind;
  unsigned m_nDefaultCommand = kCmdFly;
};
