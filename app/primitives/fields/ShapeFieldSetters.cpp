/*
 * Connects numeric property ids to the setter methods of the shape classes. Nothing is bound when
 * the public function is called on its own account: it hands BindShapes to the field registry as a
 * callback, and the registry passes in the table to fill. From then on an id leads to one setter
 * of one class.
 */
#include "app/primitives/fields/ShapeFieldSetters.h"

#include "app/objects/fields/MapField.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/base/Primitive2.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/reg/Primitive2Reg.h"

namespace {

// The class named in each call is the one whose setter is bound. The compiler checks that this
// setter exists, but not that the id belongs to it, so a mistyped id still builds. No id occurs
// twice in this list, and an added line needs one of its own.
void BindShapes(CMapField& r) {
  r.Bind<CPrimitive2>(0x20015, &CPrimitive2::SetLineStyle);
  r.Bind<CPrimitive2>(0x20017, &CPrimitive2::SetFillOpacity);
  r.Bind<CPrimitive2>(0x20019, &CPrimitive2::SetTilingMethod);
  r.Bind<CPrimitive2>(0x20018, &CPrimitive2::SetTextureFileName);
  r.Bind<CPrimitive2>(0x20011, &CPrimitive2::SetLineBackColor);
  r.Bind<CPrimitive2>(0x20012, &CPrimitive2::SetLineBackColorOpacity);
  r.Bind<CPrimitive2>(0x20013, &CPrimitive2::SetOutlineColor);
  r.Bind<CPrimitive2>(0x20014, &CPrimitive2::SetOutlineOpacity);
  r.Bind<CPrimitive2>(0x20016, &CPrimitive2::SetFillColor);
  r.Bind<CPrimitive2>(0x20010, &CPrimitive2::SetLineWidth);
  r.Bind<CPrimitive2>(0x2001A, &CPrimitive2::SetTextureScaleX);
  r.Bind<CPrimitive2>(0x2001B, &CPrimitive2::SetTextureScaleY);
  r.Bind<CPrimitive2>(0x2001C, &CPrimitive2::SetTextureRotate);
  r.Bind<CPrimitive2>(0x20020, &CPrimitive2::SetOrder);
  // The flat and the 3D arrow both have a SetStyle, under 0x2001E and 0x2001F; the id, not the
  // method's name, tells them apart.
  r.Bind<CPrimitive2Arrow3D>(0x2001F, &CPrimitive2Arrow3D::SetStyle);
  r.Bind<CPrimitive2Arrow3D>(0x20021, &CPrimitive2Arrow3D::SetObjectHeight);
  r.Bind<CPrimitive2Arrow>(0x2001E, &CPrimitive2Arrow::SetStyle);
  r.Bind<CPrimitive2Arrow>(0x20025, &CPrimitive2Arrow::SetLength);
  r.Bind<CPrimitive2Reg>(0x20037, &CPrimitive2Reg::SetRadiusX);
  r.Bind<CPrimitive2Reg>(0x20038, &CPrimitive2Reg::SetRadiusZ);
  r.Bind<CPrimitive2Reg>(0x2003E, &CPrimitive2Reg::SetNumOfSegments);
  r.Bind<CPrimitive2Arc>(0x20039, &CPrimitive2Arc::SetStartAngle);
  r.Bind<CPrimitive2Arc>(0x2003A, &CPrimitive2Arc::SetEndAngle);
  r.Bind<CPrimitive2Rect>(0x2003D, &CPrimitive2Rect::SetWidth);
  r.Bind<CPrimitive2Rect>(0x2001D, &CPrimitive2Rect::SetLength);
  r.Bind<CPrimitive2Building>(0x2002A, &CPrimitive2Building::SetBuildingStyle);
  r.Bind<CPrimitive2Building>(0x2002B, &CPrimitive2Building::SetRoofStyle);
  r.Bind<CPrimitive2Building>(0x20002, &CPrimitive2Building::SetHeightStyleCode);
  r.Bind<CPrimitive2Building>(0x20003, &CPrimitive2Building::SetHeightFromLayer);
  r.Bind<CPrimitive2Building>(0x2002D, &CPrimitive2Building::SetFillType);
  r.Bind<CPrimitive2Building>(0x20030, &CPrimitive2Building::SetSideTerrainTexture);
  // Separate from the SetTilingMethod bound for CPrimitive2 under 0x20019, so a change to one of
  // the two lines does not carry over to the other.
  r.Bind<CPrimitive2Building>(0x20031, &CPrimitive2Building::SetTilingMethod);
  r.Bind<CPrimitive2Building>(0x20029, &CPrimitive2Building::SetRooftopHeight);
  r.Bind<CPrimitive2Building>(0x20034, &CPrimitive2Building::SetRoofRotateAngle);
  r.Bind<CPrimitive2Building>(0x2002E, &CPrimitive2Building::SetColor);
  r.Bind<CPrimitive2Building>(0x2002F, &CPrimitive2Building::SetTexture);
}

}  // namespace

// Passes the function's address rather than calling it. As the binding also has to reach
// registries made later, BindShapes may run more than once and should do nothing but bind.
void BindShapeFieldSetters() { CMapField::AddRegistrar(&BindShapes); }
