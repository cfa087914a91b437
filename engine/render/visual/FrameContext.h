// The frame record: what the objects manager hands each visual-object
// manager in the visibility pass (CalculateScreenBox) and the drawing pass
// (Render, DrawPrimitives). It is made once a frame from the graphics
// manager (MakeFrameContext); in the two-pass frame only the pass changes
// between the drawing runs. A manager draws with what the record names
// instead of looking up the process's graphics manager, and reaches the
// other managers of the scene (the shadow pass draws what they hold) through
// the record's scene.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/render/gfx/RenderPass.h"

class CGraphicsManager;
class CRenderDevice;
class CMPTEngine;
class UvisObj;

// The scene a frame draws: its visual-object managers by visual type (the
// objects manager is one).
class IFrameScene {
 public:
  // The manager of the type; made first when create is set and there is none.
  virtual UvisObj* GetObject(int type, int create) = 0;

 protected:
  ~IFrameScene() = default;
};

// The viewport in pixels, as the graphics manager set it for the frame.
struct tViewport {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct tFrameContext {
  CGraphicsManager* graphics = nullptr;  // null: no graphics manager, nothing is drawn
  CRenderDevice* device = nullptr;       // the graphics manager's render device
  tRenderPass pass = tRenderPass::kOnePass;
  tViewport viewport;
  CMPTEngine* terrain = nullptr;         // the terrain engine of the open database; may be null
  IFrameScene* scene = nullptr;          // the managers of the scene drawn; null: none given
};

// The record of a frame drawn by graphics (which may be null): its device,
// its pass of the moment and its viewport, with the terrain engine given.
tFrameContext MakeFrameContext(CGraphicsManager* graphics, CMPTEngine* terrain = nullptr);
