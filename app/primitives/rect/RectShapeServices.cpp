/*
 * Carries out shape requests that arrive as CMoveable2 pointers, casting to the concrete primitive
 * before touching it. InitShape and ComCreateRectangle answer a code, 0 for success, while
 * SetCornerAngle and DressCompass do nothing for a null pointer or a shape of another type. The
 * making of a rectangle is left to CPrimitive2Rect.
 */
#include "app/primitives/rect/RectShapeServices.h"

#include "app/primitives/rect/Rect.h"

namespace {
// The visibility radius the shapes are initialised with.
constexpr double kShapeRadius = 500.0;
}  // namespace

int CRectShapeServices::InitShape(CMoveable2* shape, COLORREF line, double fillOpacity, COLORREF fill,
                                  int heightType, int group, const CString& name) {
  auto* primitive = dynamic_cast<CPrimitive2*>(shape);
  // A shape that is no CPrimitive2 and an Init that fails give the same code, so the caller cannot
  // tell them apart.
  if (!primitive) return static_cast<int>(0x80000000u);
  // The name is taken as given: the threat dome's box is named by nothing.
  if (!primitive->Init(fillOpacity, line, fill, heightType, name, static_cast<unsigned long>(group), CString(),
                       kShapeRadius, -1))
    return static_cast<int>(0x80000000u);
  return 0;
}

void CRectShapeServices::SetCornerAngle(CMoveable2* shape, double degrees) {
  if (auto* rect = dynamic_cast<CPrimitive2Rect*>(shape)) rect->m_dCornerAngle = degrees;
}

int CRectShapeServices::ComCreateRectangle(double x, double y, double height, double width, double depth,
                                           COLORREF line, double fillOpacity, COLORREF fill, int heightType,
                                           int group, const CString& name, CMoveable2** rectangle) {
  CPrimitive2Rect* made = nullptr;
  const int code = CPrimitive2Rect::ComCreateRectangle(x, y, height, width, depth, line, fillOpacity, fill, heightType,
                                                       static_cast<unsigned long>(group), name, &made);
  // The output is written on failure too, as null, so the caller is not left with an old pointer.
  if (rectangle) *rectangle = code == 0 ? made : nullptr;
  return code;
}

void CRectShapeServices::DressCompass(CMoveable2* rectangle, const CString& texture, double rotation) {
  auto* rect = dynamic_cast<CPrimitive2Rect*>(rectangle);
  if (!rect) return;
  // All three look fields are set before the single Draw, so no half-dressed state is drawn.
  rect->m_OutlineOpacity = 0.0;
  rect->m_TextureFileName = texture;
  rect->m_TextureRotate = rotation;
  rect->Draw();
}
