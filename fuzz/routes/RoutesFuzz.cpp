// Fuzz target of the routes' project-file sections: a project text through
// CRoute::Load (a malformed waypoint number throws CProfileError out of the
// load), then every route read made current, played for a few frames and
// deleted through its command. Messages are suppressed: a warning would
// otherwise wait for the user.
#include <cstddef>
#include <cstdint>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/view/route/Route.h"

namespace {
// An object tree is there, so the items read their tree parts.
class FuzzTree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  static FuzzTree tree;
  InstallObjectTreeServices(&tree);
  CRoute::ResetStaticsForTests();
  CRoute route;
  COVProfile profile;
  if (size == 0 || !profile.SetFile(data, size)) return 0;
  try {
    route.Load(profile, 0);
  } catch (const CProfileError&) {
  }
  for (int n = route.GetNumberOfRoutes() - 1; n >= 0; --n) {
    route.SetSelectedRoute(n);
    route.StartRoute(static_cast<unsigned>(n));
    _MPTVIEWPOINT vp{};
    double yaw = 0, pitch = 0;
    int jump = 0;
    for (int frame = 0; frame < 8 && route.PlayNextPoint(vp, yaw, pitch, jump); ++frame) {
    }
    route.CommandID(CTreeData::kCmdDelete, static_cast<unsigned>(n), CString());
  }
  // Keep the generator from running out over a long run.
  CSerialNum::m_nSerialGenerator = 0;
  return 0;
}
