// CLocationData: one saved location, an item of the object tree that the
// user or the page can fly to, jump to or circle around. It holds a spot
// (CSpot, the current form) or, for records of the older form, only a
// camera viewpoint; a stored action turns the fly command into a motion
// pattern or a jump. Its record is read by Load and written by
// GetStringToSave; commands arrive through OnCommand.
//
// The camera and the routes are reached through the view's seam
// (IViewServices), since the view lies above this layer.
// Threads: the browser's thread only.
#pragma once

#include "app/locations/Spot.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/tree/TreeData.h"
#include "wximpl/string/String.h"

class CMenu;

class CLocationData : public CTreeData, public CSerialNum, public CHotLinkData {
 public:
  // The stored actions.
  static constexpr int kActionNone = 0;
  static constexpr int kActionCircle = 1;
  static constexpr int kActionOval = 2;
  static constexpr int kActionLine = 3;
  static constexpr int kActionArc = 4;
  static constexpr int kActionJump = 14;
  // The menu resource of a location, and the string-table warning of a
  // record that cannot be read.
  static constexpr unsigned kMenuResource = 438;
  static constexpr unsigned kMsgBadRecord = 20131;
  // The older viewpoint's fields.
  enum { kVpX, kVpY, kVpHeight, kVpYaw, kVpPitch, kVpRoll, kVpCameraYaw, kVpCameraDeltaPitch, kVpCount };

  // kind goes to the tree data (the list loader passes 1, Add 0).
  explicit CLocationData(int kind);
  ~CLocationData() override = default;

  // Reads a record of either form; false (after warning 20131 with the
  // reader's text) when its main part is malformed, the tree, serial and
  // hot-link parts then left unread. Numbers that are not finite, or beyond
  // kOvPlaceNumberLimit, are malformed.
  int Load(const CString& record) override;
  CString GetStringToSave() override;
  void OnCommand(unsigned command) override;
  // The menu cannot be loaded on this platform: 0.
  int LoadMenu(CMenu* menu) override;
  void DisableMenuItems(CMenu* menu) override;
  int GetIconIndex() override { return 2; }
  int CanRotatePlay() override { return m_bHasSpot; }
  // 0 without a spot; 1 when type is the stored type; otherwise the stored
  // height is converted (3 absolute, any other above the ground) and the
  // type stored; 1.
  int SetHeightType(int type, int, int flags);

  // Jumps to the spot, or to the older viewpoint.
  void Jump();
  void JumpToSpot(CSpot* spot);
  void JumpToViewPoint();
  // Makes the spot from the camera's current view; unless force, a
  // location that has one keeps it.
  void ConvertPlaneViewPointToSpot(int force);

  int m_bHasSpot = 0;
  double m_ViewPoint[kVpCount] = {};
  CSpot m_Spot;
  int m_nAction = kActionNone;
  int m_nActionParam = -1;
  // The location's place in the list of CLocations.
  void* m_pListPos = nullptr;

 private:
  // The command a stored action makes of the fly command.
  unsigned ActionCommand() const;
  void RunPattern(unsigned command);
};
