// CAttachmentMoveable's commands: the activation table that turns the
// default command into a camera action, and the object commands.
#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"

namespace {

// The camera's modes and sub-modes the commands ask for.
constexpr int kModeFree = 0;
constexpr int kModeRoute = 1;
constexpr int kModeObject = 3;
constexpr int kSubModeFlyToObject = 5;
constexpr int kMotionPattern = 4;
// The render window's mode that marks the camera position on the ground.
constexpr int kInputModeMarkCamera = 9;
// Object actions to the page.
constexpr int kActionFlyTo = 0;
constexpr int kActionEndPlay = 13;
constexpr int kActionDelete = 15;
constexpr int kActionAttachFirst = 5;
constexpr int kActionMarkCamera = 12;
constexpr int kActionPatternFirst = 1;
constexpr int kActionJump = 14;
// Activation codes with their own commands.
constexpr int kActivationPatternFirst = 1, kActivationPatternLast = 4;
constexpr int kActivationAttachFirst = 5, kActivationAttachLast = 11;
constexpr int kActivationJump = 14;

}  // namespace

void CAttachmentMoveable::NotifyAction(int action) { AppServices().NotifyObjectAction(GetUniqSerial(), action); }

// Maps the activation code to a command by its offset in a range: code 3 gives kCmdPatternFirst +
// 2 and code 5 gives kCmdAttachFirst. A code outside the known ranges falls back to the default
// command.
unsigned CAttachmentMoveable::ActivationCommand() {
  const int code = m_nActivationCode;
  if (code >= kActivationPatternFirst && code <= kActivationPatternLast)
    return kCmdPatternFirst + static_cast<unsigned>(code - kActivationPatternFirst);
  if (code >= kActivationAttachFirst && code <= kActivationAttachLast)
    return kCmdAttachFirst + static_cast<unsigned>(code - kActivationAttachFirst);
  if (code == kActivationJump) {
    if (m_hNode) {
      m_bPlayed = 0;
      ObjectTreeServices().RefreshItem(this);
    }
    return kCmdJumpToObject;
  }
  return kCmdDefault;
}

void CAttachmentMoveable::OnCommand(unsigned command) {
  // Both bases see the command as it arrived, before an activation code may replace it.
  CTreeData::OnCommand(command);
  CSerialNum::OnCommand(command);
  IViewServices& view = ViewServices();
  bool replaced = false;
  if (command == kCmdDefault && m_nActivationCode != 0) {
    command = ActivationCommand();
    replaced = true;
    view.PushPopPosition(1);
  }
  // MsgID is static and so shared by all attachable objects. If another command is handled while a
  // camera call below is still running, it overwrites this value, and that is how RunCameraCommand
  // learns that play was ended meanwhile.
  MsgID = command;

  if (command == kCmdDeleteObject) {
    const unsigned id = GetObjectID();
    // The current play is an untyped pointer registered as a CTreeData, so the comparison has to
    // go through the same base; with several bases the addresses can differ.
    if (view.GetCurrentPlay() == static_cast<void*>(static_cast<CTreeData*>(this))) {
      view.SetPlaneMode(kModeFree, 0, kNoObject);
      view.SetCurrentPlay(nullptr);
    }
    NotifyAction(kActionDelete);
    // The store destroys this object: nothing of it may be touched after.
    if (IObjectStore* store = ObjectStore()) store->RemoveObject(id, 1, nullptr);
    return;
  }
  // False means that play was stopped and the camera position popped, so the hot link of a
  // replaced command is not run.
  if (!RunCameraCommand(command)) return;
  if (replaced) RunHotLinkIfInternal();
}

bool CAttachmentMoveable::RunCameraCommand(unsigned command) {
  IViewServices& view = ViewServices();
  const unsigned id = GetObjectID();
  // The commands that end by popping the camera position when the played
  // item was stopped meanwhile.
  bool popOnStop = false;
  if (command == kCmdDefault || command == kCmdFlyToObject) {
    NotifyAction(kActionFlyTo);
    view.PushPopPosition(1);
    view.SetPlaneMode(kModeObject, kSubModeFlyToObject, id);
    // A stop during the flight pops the position pushed above and skips the hot link. MsgID is
    // read again after the pop, so the method reports a stop only if no newer command has replaced
    // it.
    if (MsgID == kCmdEndPlay) {
      view.PushPopPosition(0);
      if (MsgID == kCmdEndPlay) return false;
    } else {
      RunHotLinkIfInternal();
    }
  } else if (command == kCmdEndPlay) {
    view.SetPlaneMode(kModeFree, 0, kNoObject);
    NotifyAction(kActionEndPlay);
  } else if (command == kCmdJumpIfHidden) {
    Show(0);
    CLomixGeneral* general = AppServices().GetLomixGeneral();
    double sx = 0, sy = 0;
    int inside = 0;
    // Without the engine bridge inFront is 0, so the test below makes the camera jump. It stays
    // put only when the point is both in front of it and inside the view.
    const int inFront = general ? general->World2Screen(m_dX, GetHeight(kHeightAbsolute), m_dY, &sx, &sy,
                                                        WORLD_TO_SCREEN_VISIBLE, &inside)
                                : 0;
    Show(1);
    if (!inFront || !inside) view.JumpToID(id);
  } else if (command == kCmdNothing || command == kCmdNothingToo) {
  } else if (command == kCmdEdit) {
    view.RegisterInputMoveable(static_cast<CMoveable2*>(this));
    // Step does not follow the target in this state, so an attached object is not pulled back to
    // it while being edited.
    m_nCreationState = kCreationCreated;
  } else if (command >= kCmdAttachFirst && command <= kCmdAttachLast) {
    // The third attach command gives mode 2 and reports action 7, which equals the activation code
    // that leads to it.
    const int mode = static_cast<int>(command - kCmdAttachFirst);
    view.SetPlaneAttach(mode, id);
    NotifyAction(kActionAttachFirst + mode);
    popOnStop = true;
  } else if (command == kCmdMarkCamera) {
    // Without a render window there is nowhere to mark a point, so the command does nothing and
    // still returns true.
    if (view.HasRenderWindow()) {
      view.SetPlaneMode(kModeFree, 0, kNoObject);
      view.SetCameraTargetObject(id);
      view.SetInputMode(kInputModeMarkCamera);
      NotifyAction(kActionMarkCamera);
      popOnStop = true;
    }
  } else if (command >= kCmdPatternFirst && command <= kCmdPatternLast) {
    const int pattern = static_cast<int>(command - kCmdPatternFirst);
    view.SetTemporaryRoute(1, 1);
    view.SetPlaneMode(kModeRoute, kMotionPattern, kNoObject);
    view.SetRouteReferenceObject(pattern, id);
    // Only the second and third patterns take their elevation from the camera's present height,
    // the middle item of the triple; the others leave the route's elevation alone.
    if (command == kCmdPatternFirst + 1 || command == kCmdPatternFirst + 2) {
      double camera[3] = {0, 0, 0};
      view.GetCameraPosition(camera);
      view.SetPatternRouteElevation(camera[1]);
    }
    // Registered as a CTreeData, the form in which the delete command looks for it.
    view.SetCurrentPlay(static_cast<CTreeData*>(this));
    NotifyAction(kActionPatternFirst + pattern);
    popOnStop = true;
  } else if (command == kCmdRunHotLink) {
    RunHotLink();
  } else if (command == kCmdJumpToObject) {
    view.JumpToID(id);
    NotifyAction(kActionJump);
  } else {
    CMoveable2::OnCommand(command);
  }
  // The camera calls above may have let an end-play command through; then the position is popped
  // and the caller is told to stop.
  if (popOnStop && MsgID == kCmdEndPlay) {
    view.PushPopPosition(0);
    return false;
  }
  return true;
}
