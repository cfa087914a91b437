// CControlData: the container record of an application control (the render
// window, the object tree): in which container the control is placed, under
// which name, with one more number. The controller registers and finds its
// controls through it and hands each its section of the project file. Until
// the record is loaded or set the class defaults answer.
// Threads: the browser's thread only.
#pragma once

#include "wximpl/string/String.h"

class COVProfile;
class CWnd;

class CControlData {
 public:
  // The container index of an unset record.
  static constexpr int kNoContainer = -1;
  // The name an empty "Container" name becomes, and the name that marks a
  // collaboration control.
  static constexpr const char* kUntitled = "Untitled";
  static constexpr const char* kCollaboration = "Collaboration";

  CControlData() = default;
  virtual ~CControlData();
  CControlData(const CControlData&) = delete;
  CControlData& operator=(const CControlData&) = delete;

  // Reads the control's section of a project; 1 on success. The base reads
  // nothing.
  virtual int Load(COVProfile& /*profile*/, int /*flags*/) { return 1; }
  // Reads the "Container" line of the section the profile stands in; a
  // missing line changes nothing, and so does a line whose values cannot be
  // read (with a warning naming it). 1.
  virtual int LoadContainer(COVProfile& profile, int flags);
  // Reads the "Cntr" item of an object record; false (the record unset,
  // the number 0) after a parse error, true otherwise.
  virtual bool Load(const CString& record);
  // Writes the control's section of a project; 1 on success. The base
  // writes nothing.
  virtual int Save(COVProfile& /*profile*/, const CString& /*name*/) { return 1; }
  // " (Cntr) container <{>name<}> number".
  virtual CString GetStringToSave();
  // Lets go of the project: the record unset; the name and number stay.
  virtual void UnLoad();
  // The class defaults of an unset record.
  virtual int GetDefaultContainer() { return kNoContainer; }
  virtual CString GetDefaultControlName() { return CString(); }

  void SetControlData(int container, const CString& name, int value);
  int GetContainerIndex() { return m_bSet ? m_nContainer : GetDefaultContainer(); }
  CString GetControlName() { return m_bSet ? m_strName : GetDefaultControlName(); }
  // Adds the section's "Container" line to a profile being written. 1.
  int SaveContainer(COVProfile& profile);

  // How a panel container is known: the window it holds when window is
  // one, else null. The view installs it; without it no window is a panel
  // container.
  using PanelContainerContent = CWnd* (*)(CWnd* window);
  static void SetPanelContainerContent(PanelContainerContent content);
  // The record of a window: its own; for a panel container, the record of
  // the window it holds; null for a null window or a window without one.
  static CControlData* GetControlData(CWnd* window);
  // The window of a record: its own, or the panel container it sits in;
  // null for a null record or a record without a window.
  static CWnd* GetWindow(CControlData* record);

  int m_nContainer = kNoContainer;
  int m_bSet = 0;
  CString m_strName;
  int m_nValue = 0;
  int m_bCollaboration = 0;
  int m_bCollaboration2 = 0;

 private:
  static PanelContainerContent s_pPanelContent;
};
