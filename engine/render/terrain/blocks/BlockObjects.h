// CBlockObjects: how the block tree shows, hides and removes the objects
// attached to its blocks. The objects manager installs its own (showing a
// primitive through its Show, removing primitives and labels through
// PrimitiveRemove and LabelRemove); the default does nothing.
//
// Thread rules: render thread only.
#pragma once

class CBlockObjects {
 public:
  virtual ~CBlockObjects() = default;
  virtual void Show(void* /*primitive*/, int /*show*/) {}
  virtual void PrimitiveRemove(void* /*primitive*/) {}
  virtual void LabelRemove(void* /*label*/) {}
};

// The installed objects (never null: the default when none or null is set).
CBlockObjects* GetBlockObjects();
void SetBlockObjects(CBlockObjects* objects);
