// Shared by the model picture tests: a mesh drawn through the OpenGL world
// offscreen, points projected by hand with the matrices the world hands to
// OpenGL (the pixel tests against projected polygons are WorldPicture.h's).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/models/mesh/Mesh.h"
#include "engine/models/mesh/MeshParser.h"
#include "engine/objects/primitive/PrimObj.h"
#include "tests/engine/render/gfx/OpenGLWorldFixture.h"
#include "tests/engine/render/gfx/WorldPicture.h"
#include "tests/support/render/TestFrame.h"

namespace orvtest {

// A world of width x height with a grey sky, no fog, the camera at height
// looking pitch degrees down towards -z from above the origin.
class ModelPictureWorld {
 public:
  ModelPictureWorld(int width, int height) : gl(width, height) {}

  int Start(double height, double pitchDegrees, double viewpointX = 0, double viewpointY = 0) {
    if (gl.Start() != 0) return 1;
    ReadyPictureWorld(gl.world, 0xFF808080u);
    prims.m_pRenderDevice = gl.world.m_pRenderDevice;
    CPrimitive::m_BlendState = -1;
    CPrimitive::m_TextureWasSet = 0;
    LookDown(gl.world, height, pitchDegrees, viewpointX, viewpointY);
    return 0;
  }

  void Stop() {
    prims.RemoveAllPrimitives();
    ResetGraphicsManagerGlobals();
  }

  // The pixel of the engine point (x, y, z), y up.
  tPixel Project(double x, double y, double z) const { return WorldPixel(gl.world, x, y, z); }

  // Draws the mesh (added to the primitives, which own it and delete it
  // after) and writes the frame as name.png.
  SwappedFrame Draw(CMesh* mesh, const std::string& name) {
    prims.AddPrimitive(mesh, 1);
    return Draw(prims, name);
  }

  // Draws the primitives the manager holds (its device set to the world's),
  // deletes them after, and writes the frame as name.png.
  SwappedFrame Draw(PrimObj& objects, const std::string& name) {
    objects.m_pRenderDevice = gl.world.m_pRenderDevice;
    gl.Begin();
    objects.CalculateScreenBox(orvtest::FrameFor(gl.world, objects));
    for (int pass : {1, 2}) {
      gl.world.m_RenderPass = tRenderPass(pass);
      objects.DrawPrimitives(orvtest::FrameFor(gl.world, objects));
    }
    SwappedFrame frame = gl.End();
    frame.WritePng(name + ".png");
    objects.RemoveAllPrimitives();
    return frame;
  }

  OpenGLWorldFixture gl;
  PrimObj prims{1};
};

}  // namespace orvtest
