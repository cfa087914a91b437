// The end of a creation by mouse puts the object into the real object
// tree: under the selected group, or under the root when that group is
// locked.
#include <gtest/gtest.h>

#include "app/layers/tree/InfoTree.h"
#include "app/objects/moveable/Moveable2.h"
#include "app/objects/tree/TreeItem.h"
#include "tests/app/layers/tree/InfoTreeFixture.h"
#include "tests/app/objects/moveable/TestMoveable.h"

namespace {

class EndCreateTreeTest : public orvtest::InfoTreeFixture {
 protected:
  // Creates an object by one left press with group as the current choice.
  void CreateUnder(HTREEITEM group, orvtest::TestMoveable& object, const char* name) {
    tree.m_hCurrent = group;
    object.m_strDescription = name;
    object.SetCreateState(CMoveable2::kCreationCreating);
    EXPECT_EQ(object.OnMessage(CMoveable2::kMsgLeftDown, 0, 0), 1);
  }
};

TEST_F(EndCreateTreeTest, ACreatedObjectJoinsTheSelectedGroupUnlessItIsLocked) {
  const HTREEITEM open = tree.AddGroup("Towers", 0, 0, 0);
  const HTREEITEM locked = tree.AddGroup("Fixed", 0, 0, 0);
  tree.m_TreeCtrl.GetItemData(locked)->SetLocked(1);
  orvtest::TestMoveable mast, pole;
  CreateUnder(open, mast, "Mast");
  CreateUnder(locked, pole, "Pole");
  EXPECT_EQ(mast.m_strGroupPath, "Towers");
  EXPECT_EQ(pole.m_strGroupPath, "");
  EXPECT_EQ(Children(open), "Mast");
  EXPECT_EQ(Children(locked), "");
  EXPECT_EQ(Children(0), "Towers Fixed Pole");
}

}  // namespace
