// Vertex memory of the OpenGL vertex object: colour byte order, copies
// between arrays and objects, and the shared L buffer.
#include "engine/render/gfx/OpenGL3DObject.h"

#include <gtest/gtest.h>


namespace vertex_object_test {
namespace {

// The bytes in vertex memory are checked by drawing (RenderDeviceDrawTest):
// OpenGL reads them as red, green, blue, alpha.
TEST(VertexObject, ColourRoundTripsThroughVertexAndCopies) {
  COpenGL3DObject object(4, nullptr);
  // The packed colour is 0xAARRGGBB: here alpha 0x80, red 0x11, green 0x22, blue 0x33. GetAlpha
  // returns the top byte alone, while ColourToBytes moves alpha from the front to the last byte.
  object.SetColor(1, 0x80112233u);
  EXPECT_EQ(object.GetColor(1), 0x80112233u);
  EXPECT_EQ(object.GetAlpha(1), 0x80);
  uint8_t bytes[4];
  ColourToBytes(0x80112233u, bytes);
  EXPECT_EQ(bytes[0], 0x11);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x33);
  EXPECT_EQ(bytes[3], 0x80);

  object.SetCoord(1, 1, 2, 3);
  object.SetUV(1, 0.25f, 0.75f);
  COpenGL3DObject other(4, nullptr);
  // The count of 2 covers vertices 0 and 1, so vertex 1 arrives with its colour and texture
  // coordinates. CopyTLVertex then takes source index before target index: vertex 1 of object
  // replaces vertex 0 of other, which is why GetY(0) gives 2.
  other.CopyVertices(&object, 2);
  other.CopyTLVertex(&object, 1, 0);
  EXPECT_EQ(other.GetColor(0), 0x80112233u);
  EXPECT_EQ(other.GetColor(1), 0x80112233u);
  EXPECT_EQ(other.GetY(0), 2);
  float u = 0;
  float v = 0;
  other.GetUV(1, &u, &v);
  EXPECT_EQ(u, 0.25f);
  EXPECT_EQ(v, 0.75f);
}

TEST(VertexObject, InitVerticesWhitensAndClearsTextureCoordinatesOnly) {
  COpenGL3DObject object(3, nullptr);
  object.SetCoord(0, 5, 6, 7);
  object.SetColor(0, 0x01020304u);
  object.SetUV(0, 1, 1);
  object.SetColor(2, 0x01020304u);
  // A count of 2 resets vertices 0 and 1. Vertex 2 was coloured beforehand to show where the reset
  // stops.
  object.InitVertices(2);
  EXPECT_EQ(object.GetColor(0), 0xFFFFFFFFu);
  EXPECT_EQ(object.GetX(0), 5);
  EXPECT_EQ(object.GetZ(0), 7);
  // Starting at 9 proves that GetUV wrote the zeros, since an untouched variable would fail the
  // checks.
  float u = 9;
  float v = 9;
  object.GetUV(0, &u, &v);
  EXPECT_EQ(u, 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(object.GetColor(2), 0x01020304u); // beyond the count

  object.SetColor(2, 10, 20, 30); // leaves colours as they are
  EXPECT_EQ(object.GetColor(2), 0x01020304u);
  // Unlike the three-component call above, this one does change the stored colour, and a count of
  // 3 reaches the last vertex, index 2.
  object.SetColorAll(3, 0x80FF0000u);
  EXPECT_EQ(object.GetColor(2), 0x80FF0000u);
}

TEST(VertexObject, PositionSettersAndCopies) {
  COpenGL3DObject a(3, nullptr);
  // The first three arguments are vertex indices and the rest one position, so vertices 0, 1 and 2
  // all start at (4, 5, 6). SetXYCoord then leaves z of vertex 1 at 6, and SetZ changes only z of
  // vertex 2.
  a.SetThreeCoords(0, 1, 2, 4, 5, 6);
  a.SetXYCoord(1, 7, 8);
  a.SetZ(2, 9);
  EXPECT_EQ(a.GetX(0), 4);
  EXPECT_EQ(a.GetY(1), 8);
  EXPECT_EQ(a.GetZ(1), 6);
  EXPECT_EQ(a.GetZ(2), 9);
  // Positions are packed as x, y, z per vertex: index 3 is x of vertex 1, and index 8 is z of
  // vertex 2.
  float points[9];
  a.CopyVertices(points, 3);
  EXPECT_EQ(points[3], 7);
  EXPECT_EQ(points[8], 9);

  // A run of positions: those vertices' positions only.
  COpenGL3DObject c(4, nullptr);
  c.SetCoord(0, -1, -1, -1);
  c.SetCoord(3, -2, -2, -2);
  c.SetColor(2, 0x11223344u);
  const float run[6] = {1, 2, 3, 4, 5, 6};
  // Writing starts at vertex 1 and fills two vertices from six floats. Vertices 0 and 3 hold
  // negative markers that would reveal a write outside the run.
  c.SetCoords(1, 2, run);
  const float want[4][3] = {{-1, -1, -1}, {1, 2, 3}, {4, 5, 6}, {-2, -2, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.GetX(i), want[i][0]) << i;
    EXPECT_EQ(c.GetY(i), want[i][1]) << i;
    EXPECT_EQ(c.GetZ(i), want[i][2]) << i;
  }
  EXPECT_EQ(c.GetColor(2), 0x11223344u);

  COpenGL3DObject b(3, nullptr);
  b.SetColor(0, 0xFF00FF00u);
  a.SetColor(2, 0x11223344u);
  b.CopyTLVertexXYZRHW(&a, 2, 0); // position only
  EXPECT_EQ(b.GetZ(0), 9);
  EXPECT_EQ(b.GetColor(0), 0xFF00FF00u);
}

TEST(VertexObject, CopyTLtoLVertexCopiesColourAndTextureNotPosition) {
  COpenGL3DObject object(2, nullptr);
  // With 600 vertices each object owns its array. In the shared buffer, the copies between the two
  // objects below would read and write the same memory and prove nothing.
  object.AllocateLVertices(600);
  object.SetCoord(1, 1, 2, 3);
  object.SetColor(1, 0xAA010203u);
  object.SetUV(1, 0.5f, 0.5f);
  // The L position differs from the vertex position (1, 2, 3), so CopyTLtoLVertex would be caught
  // if it carried the position over.
  object.SetLVertexCoord(1, 7, 8, 9);
  object.CopyTLtoLVertex(1);
  float x = 0;
  float y = 0;
  float z = 0;
  object.GetLVertexCoord(1, &x, &y, &z);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(z, 9);

  COpenGL3DObject other(2, nullptr);
  other.AllocateLVertices(600);
  other.CopyLVertex(&object, 1, 0);
  other.GetLVertexCoord(0, &x, &y, &z);
  EXPECT_EQ(y, 8);
  other.CopyLVertexXYZ(&object, 1, 1);
  other.GetLVertexCoord(1, &x, &y, &z);
  EXPECT_EQ(x, 7);
}

// Allocations of 500 and 10 vertices use the shared buffer, while 600 gets an array of its own.
// Data in a shared L array therefore lasts only until another object writes the same index.
TEST(VertexObject, SmallLArraysShareOneBufferAndLargeOnesAreOwned) {
  COpenGL3DObject first(1, nullptr);
  COpenGL3DObject second(1, nullptr);
  COpenGL3DObject large(1, nullptr);
  first.AllocateLVertices(500);
  second.AllocateLVertices(10);
  large.AllocateLVertices(600);
  EXPECT_TRUE(first.UsesSharedLBuffer());
  EXPECT_TRUE(second.UsesSharedLBuffer());
  EXPECT_FALSE(large.UsesSharedLBuffer());

  first.SetLVertexCoord(3, 1, 1, 1);
  second.SetLVertexCoord(3, 2, 2, 2); // overwrites the first's vertex
  large.SetLVertexCoord(3, 3, 3, 3);
  float x = 0;
  float y = 0;
  float z = 0;
  first.GetLVertexCoord(3, &x, &y, &z);
  EXPECT_EQ(x, 2);
  large.GetLVertexCoord(3, &x, &y, &z);
  EXPECT_EQ(x, 3);

  // A second allocation frees the owned array first (the leak checker of the
  // sanitizer build sees a lost one).
  large.AllocateLVertices(700);
  // Shrinking to 20 moves the object from its own array back to the shared buffer, and 800 makes
  // it an owner again. Freeing that array does not fall back to the shared buffer.
  large.AllocateLVertices(20);
  EXPECT_TRUE(large.UsesSharedLBuffer());
  large.AllocateLVertices(800);
  large.FreeLVertices();
  EXPECT_FALSE(large.UsesSharedLBuffer());
}

TEST(VertexObject, PointBufferSwapsRedAndBlue) {
  COpenGL3DObject object(1, nullptr);
  tRenderPoint* buffer = nullptr;
  // These are fatal assertions because the steps below write and read through buffer.
  ASSERT_EQ(object.CreatePointBuffer(2, &buffer), 0);
  ASSERT_NE(buffer, nullptr);
  const tRenderPoint points[2] = {{1, 2, 3, 0xFF102030u}, {4, 5, 6, 0x80AABBCCu}};
  EXPECT_EQ(object.FillPointBuffer(buffer, points, 2), 0);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&buffer[0].colour);
  EXPECT_EQ(bytes[0], 0x10);
  EXPECT_EQ(bytes[1], 0x20);
  EXPECT_EQ(bytes[2], 0x30);
  EXPECT_EQ(bytes[3], 0xFF);
  // The same swap seen as a whole number on a little-endian machine: 0x80AABBCC becomes
  // 0x80CCBBAA, with alpha staying in the top byte.
  EXPECT_EQ(buffer[1].colour, 0x80CCBBAAu);
  EXPECT_EQ(buffer[1].y, 5);
  EXPECT_EQ(object.DeletePointBuffer(buffer), 0);
  EXPECT_EQ(object.GetSizeOf(), 4);
}

}  // namespace
}  // namespace vertex_object_test
