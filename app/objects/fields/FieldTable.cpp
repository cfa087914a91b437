/*
 * Describes the property fields as one constant table, which callers walk through a pointer to its
 * first row and a row count. Each row joins an id and its display and scripting names to a value
 * type, a resource number, a setter kind and an owning class. The id is the only reliable key:
 * "Height" is the display name of several rows, and "FgColor" is the scripting name of 0x20013,
 * 0x20052 and 0x2004B, the last two even within one class. A new row therefore needs an unused id,
 * because the registry asserts that an id is not registered twice.
 */
#include "app/objects/fields/FieldTable.h"

namespace {

// Marks a row without a setter; the rows with a null class all carry it, but so do some with a
// class, such as 0x20008. Any other kind follows the numbering in FieldEx.h and must match the
// signature of the setter noted after the row. The kind, not the value type, tells how the new
// value is converted: 0x2005A has value type 6 but kind 3, so its value goes through ToInt. Kind
// 13 fills up missing arguments: a plain 2 for 0x20000 calls SetHeightType(2, 1, 2). Kind 4
// similarly passes 1 as the second argument for a plain value.
constexpr int kNoSetter = CFieldRow::kNoSetter;

// id, display name, scripting name, value type, resource number, setter
// kind, owning class; the setter named after each row.
const CFieldRow kRows[] = {
    {0x20059, "Show In Viewer", "ExistInViewerTree", 5, 25006, 3, "CTreeData"},  // 1 CTreeData::SetVisibleInViewerInfoTree
    {0x20063, "Name", "", 6, 25000, 6, "CDescriptionData"},  // 2 CDescriptionData::SetDescription
    {0x20058, "Tool Tip", "ToolTipText", 6, 25008, 6, "CTollTipData"},  // 3 CTollTipData::SetTollTip
    {0x2005A, "Message", "MessageID", 6, 25007, 3, "CHotLinkData"},  // 4 CHotLinkData::SetMessage
    {0x20000, "Altitude Method", "HeightStyle", 2, 0, 13, "CMoveable2"},  // 5 CMoveable2::SetHeightType
    {0x20001, "Altitude", "Elevation", 2, 25003, 5, "CMoveable2"},  // 6 CMoveable2::SetHeight
    {0x20004, "Yaw", "Yaw", 4, 25262, 5, "CMoveable2"},  // 7 CMoveable2::SetYaw
    {0x20005, "Pitch", "Pitch", 4, 25263, 5, "CMoveable2"},  // 8 CMoveable2::SetPitch
    {0x20006, "Roll", "Roll", 4, 25264, 5, "CMoveable2"},  // 9 CMoveable2::SetRoll
    {0x2000A, "Max. Visibility Distance", "MaxVisibilityDistance", 4, 25314, 4, "CMoveable2"},  // 10 CMoveable2::SetMaxVisibilityRadius
    {0x20065, "Min. Visibility Distance", "", 4, 57956, 4, "CMoveable2"},  // 11 CMoveable2::SetMinVisibilityRadius
    {0x20007, "Ground Object", "GroundObject", 5, 57808, 3, "CMoveable2"},  // 12 CMoveable2::SetGroundObject
    {0x20009, "Default Viewing Distance", "Distance", 4, 25016, 5, "CAttachmentMoveable"},  // 13 CAttachmentMoveable::SetRadius
    {0x2000B, "Altitude Offset", "", 4, 0, 5, "CAttachmentMoveable"},  // 14 CAttachmentMoveable::SetAttachDeltaHeight
    {0x2000C, "X Offset", "", 4, 0, 5, "CAttachmentMoveable"},  // 15 CAttachmentMoveable::SetAttachDeltaX
    {0x2000D, "Y Offset", "", 4, 0, 5, "CAttachmentMoveable"},  // 16 CAttachmentMoveable::SetAttachDeltaZ
    {0x20008, "Activation Action", "ActivationCode", 2, 57834, kNoSetter, "CAttachmentMoveable"},
    {0x20062, "File Name", "ModelFileName", 6, 0, 11, "C3DStatic2"},  // 18 C3DStatic2::SetModelFileName2
    {0x2005C, "Flip Texture", "FlipTexture", 5, 57829, 3, "C3DStatic2"},  // 19 C3DStatic2::SetFlipTexture
    {0x2005D, "Model Type", "", 2, 0, 3, "C3DStatic2"},  // 20 C3DStatic2::SetModelType
    {0x2005E, "Animation Speed Rate", "", 4, 0, kNoSetter, "C3DStatic2"},
    {0x2005F, "Scale", "ScaleFactor", 4, 25251, 5, "C3DStatic2"},  // 22 C3DStatic2::SetScale
    {0x20060, "Best LOD Size", "", 4, 57954, 5, "C3DStatic2"},  // 23 C3DStatic2::SetModelBestFit
    {0x20061, "Set Best LOD", "", 4, 57955, 5, "C3DStatic2"},  // 24 C3DStatic2::SetModelBestFit
    {0x20015, "Line Pattern", "LineStyle", 2, 57821, 2, "CPrimitive2"},  // 25 CPrimitive2::SetLineStyle
    {0x20017, "Fill Opacity", "BgAlpha", 2, 25017, 4, "CPrimitive2"},  // 26 CPrimitive2::SetFillOpacity
    {0x20019, "Tiling Method", "TextureTilingMethod", 2, 25033, 3, "CPrimitive2"},  // 27 CPrimitive2::SetTilingMethod
    {0x20018, "Texture File", "TextureFileName", 6, 25030, 6, "CPrimitive2"},  // 28 CPrimitive2::SetTextureFileName
    {0x20011, "Line Back Color", "LineBackColor", 1, 25037, 2, "CPrimitive2"},  // 29 CPrimitive2::SetLineBackColor
    {0x20012, "Line Back Opacity", "LineBackAlpha", 2, 25038, 3, "CPrimitive2"},  // 30 CPrimitive2::SetLineBackColorOpacity
    {0x20013, "Line Color", "FgColor", 1, 25001, 2, "CPrimitive2"},  // 31 CPrimitive2::SetOutlineColor
    {0x20014, "Line Opacity", "FgAlpha", 2, 57830, 4, "CPrimitive2"},  // 32 CPrimitive2::SetOutlineOpacity
    {0x20016, "Fill Color", "BgColor", 1, 25013, 2, "CPrimitive2"},  // 33 CPrimitive2::SetFillColor
    {0x20010, "Line Width", "LineWidth", 4, 25035, 5, "CPrimitive2"},  // 34 CPrimitive2::SetLineWidth
    {0x2001A, "Scale X", "TextureScaleX", 4, 25031, 5, "CPrimitive2"},  // 35 CPrimitive2::SetTextureScaleX
    {0x2001B, "Scale Y", "TextureScaleY", 4, 25032, 5, "CPrimitive2"},  // 36 CPrimitive2::SetTextureScaleY
    {0x2001C, "Rotate", "TextureRotateAngle", 4, 25034, 5, "CPrimitive2"},  // 37 CPrimitive2::SetTextureRotate
    {0x20020, "Order", "", 4, 25039, 5, "CPrimitive2"},  // 38 CPrimitive2::SetOrder
    {0x2001F, "Style", "Style", 2, 25025, 3, "CPrimitive2Arrow3D"},  // 39 CPrimitive2Arrow3D::SetStyle
    {0x20021, "Height", "Height", 4, 25026, 5, "CPrimitive2Arrow3D"},  // 40 CPrimitive2Arrow3D::SetObjectHeight
    {0x2001E, "Style", "", 2, 25025, 3, "CPrimitive2Arrow"},  // 41 CPrimitive2Arrow::SetStyle
    {0x20025, "Length", "", 4, 25019, 5, "CPrimitive2Arrow"},  // 42 CPrimitive2Arrow::SetLength
    {0x20026, "Selected Point", "", 2, 25009, kNoSetter, nullptr},
    {0x20027, "Point Altitude", "", 4, 25010, kNoSetter, nullptr},
    {0x2002A, "Building Style", "BuildingStyle", 2, 25036, 3, "CPrimitive2Building"},  // 45 CPrimitive2Building::SetBuildingStyle
    {0x2002B, "Rooftop Style", "RoofStyle", 2, 57824, 3, "CPrimitive2Building"},  // 46 CPrimitive2Building::SetRoofStyle
    {0x20002, "Altitude Method", "", 2, 0, 3, "CPrimitive2Building"},  // 47 CPrimitive2Building::SetHeightStyleCode
    {0x20003, "Altitude", "", 2, 0, 9, "CPrimitive2Building"},  // 48 CPrimitive2Building::SetHeightFromLayer
    {0x2002C, "Selected Face", "", 2, 57825, kNoSetter, "CPrimitive2Building"},
    {0x2002D, "Face Fill Type", "SideFillType", 2, 57826, 1, "CPrimitive2Building"},  // 50 CPrimitive2Building::SetFillType
    {0x20030, "Face Terrain Texture", "", 2, 57838, 1, "CPrimitive2Building"},  // 51 CPrimitive2Building::SetSideTerrainTexture
    {0x20031, "Face Tiling Method", "TilingMethod", 2, 25033, 3, "CPrimitive2Building"},  // 52 CPrimitive2Building::SetTilingMethod
    {0x2005B, "Building Height", "Height", 4, 25026, kNoSetter, nullptr},
    {0x20029, "Rooftop Delta Height", "RooftopDeltaHeight", 4, 57823, 5, "CPrimitive2Building"},  // 54 CPrimitive2Building::SetRooftopHeight
    {0x20034, "Roof Rotation", "RoofRotateAngle", 4, 25034, 5, "CPrimitive2Building"},  // 55 CPrimitive2Building::SetRoofRotateAngle
    {0x20035, "Building Lean X Ratio", "", 4, 57839, kNoSetter, nullptr},
    {0x20036, "Building Lean Y Ratio", "", 4, 57839, kNoSetter, nullptr},
    {0x2002E, "Face Color", "", 4, 57827, 12, "CPrimitive2Building"},  // 58 CPrimitive2Building::SetColor
    {0x20032, "Face Scale X", "SideScaleX", 4, 25031, kNoSetter, nullptr},
    {0x20033, "Face Scale Y", "SideScaleY", 4, 25032, kNoSetter, nullptr},
    {0x2002F, "Face Texture File", "", 6, 25030, 10, "CPrimitive2Building"},  // 61 CPrimitive2Building::SetTexture
    {0x20028, "Roof Altitude", "", 4, 0, kNoSetter, "CPrimitive2Building"},
    {0x2003B, "Sphere Style", "", 2, 0, 3, "CPrimitive2Ellipsoid"},  // 63 CPrimitive2Ellipsoid::SetStyle
    {0x2003C, "Segments density", "", 2, 25029, 3, "CPrimitive2Ellipsoid"},  // 64 CPrimitive2Ellipsoid::SetSegmentDensity
    {0x2003F, "Line to Ground", "LineToGroundType", 2, 25200, 3, "CLabel2"},  // 65 CLabel2::SetLineToGroundType
    {0x20044, "Frame Index", "", 2, 25212, 3, "CLabel2"},  // 66 CLabel2::SetFrameIndex
    {0x20046, "Limit Growth", "LimitGrowth", 2, 25215, 3, "CLabel2"},  // 67 CLabel2::SetLimitGrowth
    {0x20048, "Smallest Visible Size", "MinimumSize", 2, 25217, 3, "CLabel2"},  // 68 CLabel2::SetMinSize
    {0x20049, "Smallest Visible Size", "MinimumSize", 2, 25225, 3, "CLabel2"},  // 69 CLabel2::SetMinSize
    {0x20041, "Line Color", "", 1, 25201, 2, "CLabel2"},  // 70 CLabel2::SetLineColor
    {0x20042, "Pivot Alignment", "", 4, 57806, 3, "CLabel2"},  // 71 CLabel2::SetAlignLabel
    {0x20045, "Scale", "ScaleFactor", 4, 25214, 5, "CLabel2"},  // 72 CLabel2::SetScale
    {0x20047, "Min. Viewing Height", "MinimumViewingHeight", 4, 25216, 5, "CLabel2"},  // 73 CLabel2::SetMinViewingHeight
    {0x20043, "Frame File", "FrameFileName", 6, 25211, 6, "CLabel2"},  // 74 CLabel2::SetFrameFromLayer
    {0x20040, "Line Length", "LineLength", 4, 25202, 5, "CLabel2"},  // 75 CLabel2::SetLineToGroundLength
    {0x20064, "Lock Mode", "LockMode", 4, 0, 3, "CLabel2"},  // 76 CLabel2::SetLockMode
    {0x20051, "Multiline Justification", "TextJustification", 2, 25222, 3, "CTextLabel2"},  // 77 CTextLabel2::SetTextJustification
    {0x20055, "Text Relative to Image", "", 2, 25224, kNoSetter, "CTextLabel2"},
    {0x20056, "Text Alignment", "", 2, 57836, kNoSetter, "CTextLabel2"},
    {0x20052, "Background Color", "FgColor", 1, 25209, 2, "CTextLabel2"},  // 80 CTextLabel2::SetTextBackgroundColor
    {0x20053, "Background Opacity", "FgAlpha", 2, 25210, 4, "CTextLabel2"},  // 81 CTextLabel2::SetFillOpacity
    {0x2004E, "Bold", "", 5, 57804, 3, "CTextLabel2"},  // 82 CTextLabel2::SetTextBold
    {0x2004F, "Underline", "", 5, 25207, 3, "CTextLabel2"},  // 83 CTextLabel2::SetTextUnderline
    {0x20050, "Italic", "", 5, 57805, 3, "CTextLabel2"},  // 84 CTextLabel2::SetTextItalic
    {0x2004A, "Text", "Text", 6, 25203, 6, "CTextLabel2"},  // 85 CTextLabel2::SetText
    {0x2004C, "Text Size", "FontSize", 2, 25205, kNoSetter, "CTextLabel2"},
    {0x2004D, "Font", "FontName", 6, 25208, kNoSetter, "CTextLabel2"},
    {0x20054, "Image file", "ImageFileName", 6, 25213, kNoSetter, "CTextLabel2"},
    {0x20057, "Image file", "ImageFileName", 6, 25223, kNoSetter, "CPictureLabel"},
    {0x2004B, "Text Color", "FgColor", 1, 25204, 2, "CTextLabel2"},  // 90 CTextLabel2::SetTextForegroundColor
    {0x20037, "Radius X", "Radius", 4, 25023, 5, "CPrimitive2Reg"},  // 91 CPrimitive2Reg::SetRadiusX
    {0x20038, "Radius Y", "Radius2", 4, 25024, 5, "CPrimitive2Reg"},  // 92 CPrimitive2Reg::SetRadiusZ
    {0x2003E, "Number of sides", "NumberofSegments", 2, 25021, 3, "CPrimitive2Reg"},  // 93 CPrimitive2Reg::SetNumOfSegments
    {0x20039, "Start Angle", "StartAngle", 4, 25027, 5, "CPrimitive2Arc"},  // 94 CPrimitive2Arc::SetStartAngle
    {0x2003A, "End Angle", "EndAngle", 4, 25028, 5, "CPrimitive2Arc"},  // 95 CPrimitive2Arc::SetEndAngle
    {0x2003D, "Width", "", 4, 25020, 5, "CPrimitive2Rect"},  // 96 CPrimitive2Rect::SetWidth
    {0x2001D, "Length", "", 4, 25019, 5, "CPrimitive2Rect"},  // 97 CPrimitive2Rect::SetLength
    {0x20022, "Height", "", 4, 25026, kNoSetter, "CPrimitive2Poly3D"},
    {0x20023, "Height", "", 4, 25026, kNoSetter, "CPrimitive2Rect3D"},
    {0x20024, "Height", "", 4, 25026, kNoSetter, "CPrimitive2Reg3D"},
};

}  // namespace

// Points at the first row of an array with static storage, so the pointer holds for the whole run
// and must not be freed. No end marker follows the last row, 0x20024; bound each loop by
// FieldTableSize. Rows are not sorted by id: the first is 0x20059 and the fifth is 0x20000, so
// finding an id takes a linear search, not a binary one or an index computed from the id. The
// numbers in the trailing comments count from 1, so row 5 is FieldTableRows()[4]; inserting a row
// in the middle shifts the numbers after it.
const CFieldRow* FieldTableRows() { return kRows; }

// Worked out by the compiler from the array itself, so adding or removing a row needs no change
// here. It gives 100 now, which makes 99 the last valid index. The ids run from 0x20000 to 0x20065
// with 0x2000E and 0x2000F absent, so the count cannot be derived from the highest id. The
// division works only where kRows is visible as an array: applied to the pointer from
// FieldTableRows, sizeof would measure the pointer, so callers need this function.
std::size_t FieldTableSize() { return sizeof kRows / sizeof kRows[0]; }
