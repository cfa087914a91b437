// Every family of the engine interface takes its handles as bare pointers.
// A handle of another kind (a picture's or a model's type where a primitive,
// a model instance or a label is expected, and the reverse) or of an object
// that has gone is refused with the interface's code; it is never cast and
// called through. The download report that crashed the viewer handed a
// picture's type to LomixPrimitiveGetUserData.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/api/graphics/LomixGraphics.h"
#include "engine/api/labels/LomixLabels.h"
#include "engine/api/models/LomixModels.h"
#include "engine/api/primitives/LomixPrimitiveBatch.h"
#include "engine/api/primitives/LomixPrimitiveCreate.h"
#include "engine/api/primitives/LomixPrimitiveModelMesh.h"
#include "engine/api/primitives/LomixPrimitiveSetters.h"
#include "engine/core/lomix/LomixHandles.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/objects/primitive/Primitive.h"
#include "engine/streaming/loadable/LomixLoadable.h"

namespace {

// A loadable of the model kind that loads nothing: a type handle.
class PlainType : public CLomixLoadable {
 public:
  PlainType() : CLomixLoadable(LOADABLE_MODEL) {}
  int Refresh() override { return 0; }
};

struct tEntry {
  const char* name;
  int refused;  // the code a handle of the wrong kind is refused with
  std::function<int(void*)> call;
};

// The entries that expect a primitive, a model instance or a label.
std::vector<tEntry> ObjectEntries() {
  double points[9] = {0, 0, 0, 10, 0, 0, 10, 0, 10};
  return {
      {"PrimitiveGetUserData", LOMIX_INSTANCE_IS_NULL,
       [](void* h) { void* data = nullptr; return LomixPrimitiveGetUserData(h, &data); }},
      {"PrimitiveSetUserData", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixPrimitiveSetUserData(h, h); }},
      {"PrimitiveSetDrawingMode", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixPrimitiveSetDrawingMode(h, 1); }},
      {"PrimitiveRemove", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixPrimitiveRemove(h); }},
      {"PrimitiveSetVector", LOMIX_INSTANCE_IS_NULL,
       [points](void* h) mutable { return LomixPrimitiveSetVector(h, 3, points, 1); }},
      {"PrimitiveSendToBack", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixPrimitiveSendToBack(h, 0); }},
      {"D3DGetObject", LOMIX_INSTANCE_IS_NULL,
       [](void* h) { void* type = nullptr; return LomixD3DGetObject(h, &type); }},
      {"D3DPosition", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixD3DPosition(h, 1, 2, 3); }},
      {"D3DGetObjectParams", LOMIX_INSTANCE_IS_NULL,
       [](void* h) { unsigned long flags = 0; return LomixD3DGetObjectParams(h, &flags); }},
      {"LabelSetPosition", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixLabelSetPosition(h, 1, 2, 3); }},
      {"LabelSetVisible", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixLabelSetVisible(h, 1); }},
  };
}

// The entries that expect a type.
std::vector<tEntry> TypeEntries() {
  return {
      {"D3DUnload", LOMIX_OBJECT_IS_NULL, [](void* h) { return LomixD3DUnload(h); }},
      {"D3DScaleType", LOMIX_OBJECT_IS_NULL, [](void* h) { return LomixD3DScaleType(h, 1, 1, 1); }},
      {"PrimitiveAddMesh", LOMIX_OBJECT_IS_NULL,
       [](void* h) { void* mesh = nullptr; return LomixPrimitiveAddMesh(&mesh, h); }},
      {"DeleteTexture", LOMIX_INSTANCE_IS_NULL, [](void* h) { return LomixDeleteTexture(h); }},
  };
}

TEST(LomixHandles, AnObjectEntryRefusesATypeAndAnObjectThatHasGone) {
  PlainType type;
  void* gone = nullptr;
  {
    auto primitive = std::make_unique<CPrimitive>();
    gone = primitive.get();
    void* data = nullptr;
    EXPECT_EQ(LomixPrimitiveGetUserData(gone, &data), 0) << "a live primitive";
  }
  int stack = 0;
  for (const tEntry& e : ObjectEntries()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.call(&type), e.refused) << "a type";
    EXPECT_EQ(e.call(gone), e.refused) << "a primitive that has gone";
    EXPECT_EQ(e.call(&stack), e.refused) << "no engine object";
  }
  // The type is untouched.
  EXPECT_EQ(type.GetKind(), LOADABLE_MODEL);
}

TEST(LomixHandles, ATypeEntryRefusesAnObject) {
  CPrimitive primitive;
  int stack = 0;
  for (const tEntry& e : TypeEntries()) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.call(&primitive), e.refused) << "a primitive";
    EXPECT_EQ(e.call(&stack), e.refused) << "no engine object";
  }
  void* data = nullptr;
  EXPECT_EQ(LomixPrimitiveGetUserData(&primitive, &data), 0) << "the primitive is still one";
}

TEST(LomixHandles, ALabelEntryRefusesAPrimitiveThatIsNoLabel) {
  CPrimitive primitive;
  EXPECT_EQ(LomixLabelSetPosition(&primitive, 1, 2, 3), LOMIX_INSTANCE_IS_NULL);
  PlainType type;
  EXPECT_EQ(LomixPrimitiveAttachLabel(&primitive, &type), LOMIX_INSTANCE_IS_NULL);
  EXPECT_EQ(primitive.m_pLabel, nullptr);
}

TEST(LomixHandles, TheTableKnowsEachKindForTheObjectsLife) {
  const void* address = nullptr;
  {
    PlainType type;
    address = &type;
    EXPECT_TRUE(LomixHandleIs(address, kLomixHandleLoadable));
    EXPECT_FALSE(LomixHandleIs(address, kLomixHandleWorldObject));
  }
  EXPECT_FALSE(LomixHandleIs(address, kLomixHandleLoadable));
  EXPECT_FALSE(LomixHandleIs(nullptr, kLomixHandleLoadable));
}

}  // namespace
