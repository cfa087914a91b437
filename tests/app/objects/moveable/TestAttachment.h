// A test family of attachable objects (TestFamily.h) that can stand for a
// polygon's layer label.
#pragma once

#include "app/objects/moveable/AttachmentMoveable.h"
#include "tests/app/objects/moveable/TestFamily.h"

namespace orvtest {

class TestAttachment : public TestFamily<CAttachmentMoveable, TestAttachment> {
 public:
  explicit TestAttachment(int kind = 0) : TestFamily(kind) {}

  CString GetType() override { return CString("Test Attachment"); }
  unsigned GetLayerPolygonID() const override { return layerPolygon; }

  unsigned layerPolygon = kNoObject;
};

}  // namespace orvtest
