/*
 * Answers the installed shape services or a static default, and keeps the table from code and kind
 * to creator that RegisterShapeCreator fills and CreateShape reads.
 */
#include "app/objects/seams/ShapeServices.h"

#include <map>
#include <utility>

namespace {

IShapeServices s_Default;
IShapeServices* s_pInstalled = nullptr;

// The map is built on the first call, so registrations made during static initialisation find it
// ready.
std::map<std::pair<int, int>, ShapeCreator>& Creators() {
  static std::map<std::pair<int, int>, ShapeCreator> creators;
  return creators;
}

}  // namespace

IShapeServices& ShapeServices() { return s_pInstalled ? *s_pInstalled : s_Default; }
void InstallShapeServices(IShapeServices* services) { s_pInstalled = services; }

bool RegisterShapeCreator(int code, int kind, ShapeCreator creator) {
  if (code != 1000 && code != 2000) return false;
  if (creator)
    Creators()[{code, kind}] = creator;
  else
    Creators().erase({code, kind});
  return true;
}

CMoveable2* CreateShape(int code, int kind, int treeKind) {
  auto it = Creators().find({code, kind});
  return it == Creators().end() ? nullptr : it->second(treeKind);
}

void ResetShapeCreators() { Creators().clear(); }
