// CAttachmentMoveable: the base of the scene objects that can follow
// another object and that the camera can be sent to (models, labels, domes,
// vehicles, videos, lines of sight and, through the shapes, every shape). An
// attached object keeps fixed offsets from its target in the target's own
// frame, recomputed every frame (Step); its radius is its default viewing
// distance; its activation code turns the default command into a camera
// action; its commands send the camera to it, delete it or start editing
// it. It reads and writes the "Rds", "AO" and "ACTION" items of its record
// after the base record.
//
// The store, the camera, the routes and the render window are reached
// through the store seam and IViewServices; page actions through
// IAppServices. MsgID is the last command any attachable object received:
// a camera call inside a command may stop the played item, which sends it
// 34001, and the command reads that here to end early.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/moveable/Moveable2.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CAttachmentMoveable : public CMoveable2 {
 public:
  // The object commands of this class.
  static constexpr unsigned kCmdDefault = 34000;
  static constexpr unsigned kCmdEndPlay = 34001;
  static constexpr unsigned kCmdDeleteObject = 34004;
  static constexpr unsigned kCmdJumpIfHidden = 34005;
  static constexpr unsigned kCmdNothing = 34008;
  static constexpr unsigned kCmdEdit = 34009;
  static constexpr unsigned kCmdAttachFirst = 34200;
  static constexpr unsigned kCmdAttachLast = 34206;
  static constexpr unsigned kCmdMarkCamera = 34207;
  static constexpr unsigned kCmdPatternFirst = 34208;
  static constexpr unsigned kCmdPatternLast = 34211;
  static constexpr unsigned kCmdRunHotLink = 34219;
  static constexpr unsigned kCmdNothingToo = 34221;
  static constexpr unsigned kCmdFlyToObject = 34309;
  static constexpr unsigned kCmdJumpToObject = 34310;
  // The warning of an attached object without a usable target.
  static constexpr unsigned kMsgNoTarget = 20130;
  static constexpr double kDefaultRadius = 500.0;
  static constexpr double kDefaultOffset = 25.0;

  // The last command received by any attachable object.
  static unsigned MsgID;

  explicit CAttachmentMoveable(int kind = 0);
  ~CAttachmentMoveable() override = default;

  // Stores the radius, then CMoveable2::Init.
  int Init(const CString& name, unsigned long parentGroup, const CString& tooltip, double radius, int hotLinkInit);
  // Attaches the object to the store's object targetId and places it there;
  // keepOffsets keeps the attached flag and offsets the record gave, else
  // the object sits half its radius above the target and, with jumpCamera,
  // the camera jumps to it (that call's result). 0 without such a target.
  int InitAttach(unsigned targetId, int keepOffsets, int jumpCamera);

  // Follows the target while attached (and not being edited); else the base
  // step.
  int Step() override;
  // 1 with the redraw flag off; a radius of 0 is first made from the box.
  int Draw() override;
  CAttachmentMoveable* SetRadius(double radius);
  // Twice the box diagonal (0.02 for a diagonal below 0.01); an unattached
  // object's offsets become half of it. The attached flag.
  int SetDefaultRadius();
  CAttachmentMoveable* SetAttachDeltaX(double v) {
    m_dAttachDeltaX = v;
    return this;
  }
  CAttachmentMoveable* SetAttachDeltaZ(double v) {
    m_dAttachDeltaZ = v;
    return this;
  }
  CAttachmentMoveable* SetAttachDeltaHeight(double v) {
    m_dAttachDeltaHeight = v;
    return this;
  }
  // The identifier of the root of the attachment chain: the first object
  // that is not attached. A chain that breaks (a target the store does not
  // hold, one that is not attachable, one met before) ends at the last
  // object reached, so the walk always ends.
  unsigned GetAttachedRootObjectID() const;

  // The base record, then "Rds", "AO" and "ACTION".
  int Load(const CString& record) override;
  CString GetStringToSave() override;
  void PropFieldUpdateData(CFieldValueMap* map) override;
  void OnCommand(unsigned command) override;
  void DisableMenuItems(CMenu* menu) override { CMoveable2::DisableMenuItems(menu); }
  int CanRotatePlay() override { return 1; }

  // Places the object at its offsets from target (null: nothing).
  virtual void RecalculateAttachPosition(CMoveable2* target);
  // The pitch an attached object takes over from its target.
  virtual double AttachedPitch(const CMoveable2& target) { return target.m_dPitch; }
  virtual int CanBeAttachedTo() { return 1; }
  // The point the camera and the motion patterns aim at: x, absolute
  // height, y and the object's pitch, yaw and roll.
  virtual void GetAttachPoint(_MPTVIEWPOINT& out, int mode);

  // Back to the start of a process (tests): MsgID 0.
  static void ResetForTests() { MsgID = 0; }

  double m_dAttachDeltaX = kDefaultOffset;
  double m_dAttachDeltaZ = kDefaultOffset;
  double m_dAttachDeltaHeight = kDefaultOffset;
  unsigned m_nAttachedObjectID = 0;
  int m_bAttached = 0;
  int m_nAttachedSerial = 0;
  int m_bStandsStill = 1;
  double m_dRadius = kDefaultRadius;
  int m_nActivationCode = 0;
  int m_nActivationParam = -1;

 private:
  // The command the default command becomes under the activation code.
  unsigned ActivationCommand();
  // Sends an object action with this object's serial text to the page.
  void NotifyAction(int action);
  // The commands that take the camera; whether the common end may run.
  bool RunCameraCommand(unsigned command);
};
