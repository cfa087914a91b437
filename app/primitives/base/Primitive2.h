// CPrimitive2: the base of every flat and solid shape of the scene
// (polylines, polygons, rectangles, regular shapes, arrows, contour maps,
// boxes, pyramids, cylinders, cones, spheres, extruded polygons, buildings).
// A shape is an attachable scene object; this base adds the appearance all
// shapes share (line colour, width, pattern and back colour, outline and
// fill opacity, texture, drawing order, spline lines) and its engine bridge,
// one CLomixPrimitiveVectors.
//
// Drawing: the concrete shape computes its outline around its pivot
// (CalcBasePoints), makes a fresh bridge, hands it the geometry and then
// calls this Draw, which pushes the shared appearance to the engine; the
// previous bridge is then deleted. Before the first draw there is no bridge:
// setters only store their values and the next draw applies them.
//
// Colours are 0xBBGGRR; the engine receives each component / 256 (255 gives
// 0.99609375) with an opacity from 0 to 1.
//
// The common part of the shape record (the leading items and the options
// "LS", "LineSpline", "TxrSrc", "Texture", "Opc", "LW", "Order") is read and
// written in ShapeRecord.cpp.
// Threads: the browser's thread only.
#pragma once

#include <memory>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class COVProfile;

class CPrimitive2 : public CAttachmentMoveable {
 public:
  // The geographic placement of a geo-texture: the rectangle it is draped
  // on (two corners) and the coordinate system it is given in.
  struct GEO_TEXTURE {
    int m_bLocationSet = 0;
    double m_dLocation[4] = {0, 0, 0, 0};
    int m_bProjectionSet = 0;
    CString m_strGroupKey, m_strSystemKey, m_strDatumKey, m_strUnitKey;
    // Zeroes the flags and the placement and takes the four keys of the
    // terrain's coordinate system.
    void Init();
  };

  // The scripting parameter of the line-spline flag.
  static constexpr long kParamLineSpline = 100;
  // Flag-word bit: a shape on the terrain is still drawn in 3D.
  static constexpr unsigned long kFlagNotDraped = 0x100;
  // The engine-object parameters of the ground-object and the
  // ignore-terrain-depth flags.
  static constexpr unsigned long kObjectParamGround = 1;
  static constexpr unsigned long kObjectParamIgnoreDepth = 2;
  // The solid line pattern.
  static constexpr unsigned long kSolidLine = 0xFFFFFFFF;
  // The line-style table: index to pattern.
  static constexpr int kLineStyleCount = 9;
  static const unsigned long m_LineStyles[kLineStyleCount];

  static const COLORREF m_DefaultLineColor;
  static const COLORREF m_DefaultFillColor;
  static const double m_DefaultFillOpacity;
  static const unsigned long m_DefaultLineStyle;
  static const double m_DefaultLineWidth;
  static const COLORREF m_DefaultLineBackColor;
  static const int m_DefaultLineBackColorOpacity;
  static const int m_DefaultHeightType;
  static const char* const kImageFilter;

  // treeKind goes to the tree part (1 from project records).
  explicit CPrimitive2(int treeKind = 1);
  ~CPrimitive2() override;

  // Fill opacity (2.0 stands for 0.5; clamped to 0..1), colours, the height
  // type (0 when the shape refuses it), then the attachable object's Init.
  int Init(double fillOpacity, COLORREF lineColor, COLORREF fillColor, int heightType, const CString& name,
           unsigned long group, const CString& tooltip, double radius, int flags);

  // --- Added operations ---
  // The polyline re-expresses its vertices after a height-type change.
  virtual void DrawBackVertexType(unsigned long /*oldType*/) {}
  // The concrete shape's outline around its pivot.
  virtual void CalcBasePoints(double* out) = 0;
  virtual void SetOutlineColor(COLORREF color);
  virtual void SetLineWidth(double width);
  virtual void SetLineBackColor(COLORREF color);
  // Percent.
  virtual void SetLineBackColorOpacity(int percent);
  // With percent set, a value above 1 is divided by 100; clamped to 0..1.
  virtual void SetOutlineOpacity(double opacity, int percent);
  virtual void SetFillColor(COLORREF color);
  // The fill colour; to the engine only while filled and redrawing.
  virtual void SetFillColor2(COLORREF color);
  // As SetOutlineOpacity, 2.0 standing for 0.5; switches the fill mode.
  virtual void SetFillOpacity(double opacity, int percent);
  virtual int GetTilingMethod() { return m_TilingMethod; }
  virtual void SetTilingMethod(int method);
  // Applies the texture (an empty name gives a material without image).
  virtual void InternalSetTexture();
  // Keeps the client data and sets the ignore-terrain-depth flag from its
  // marker (either spelling).
  void SetClientData(const CString& data, CString key) override;

  // --- Overridden ---
  // Only with a bridge.
  void Show(int on) override;
  int GetDefaultList() override { return 1; }
  void SetParam(long id, VARIANT value) override;
  void GetParam(long id, VARIANT* out) override;
  using CMoveable2::GetParam;
  using CMoveable2::SetParam;
  int SetHeightType(int type, int convert, int accuracy) override;
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  int IsValid() override { return m_pVectors != nullptr; }
  // The common items of the record (ShapeRecord.cpp).
  CString GetStringToSave() override;
  CString GetStringToSaveExtraParam() override;
  // The moveable part and the options: 1, or 0 when the moveable part
  // cannot be read (the store then drops the shape).
  int Load(const CString& record) override;
  // Stores the flag and passes it to a drawn shape's engine object: 1 when
  // the engine took it, else 0.
  int SetGroundObject(int ground) override;
  // The placeable and attachable parts' fields, then the appearance fields
  // 0x20010-0x2001C and 0x20020 (ShapeFields.cpp).
  void PropFieldUpdateData(CFieldValueMap* map) override;
  int Draw() override;
  void* GetNextInstance(int& cursor) const override;
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec&, _LomixVec&) override {}
  void* DetachLomixObject() override;

  // --- Setters that redraw ---
  void SetTextureFileName(const CString& name);
  void SetTextureScaleX(double v);
  void SetTextureScaleY(double v);
  void SetTextureRotate(double v);
  void SetOrder(double order);
  void SetLineStyle(unsigned long pattern);
  void SetGeoTextureLocation(double a, double b, double c, double d);
  // The bridge's geo-texture extent and source; 0 without a bridge.
  int GetInternalTextureGeoInfo(double& a, double& b, double& c, double& d, CString& source);

  // Reads the common items from a record at its start: 1, or 0 when one of
  // them cannot be read (the values read before stay).
  int LoadCommonParams(COVProfile* profile);

  // Moves the ground point (x, 0, y) by dx along the first and dy along the
  // third axis of an unrotated frame.
  static void AddOffset(double* x, double* y, double dx, double dy);
  // toIndex: index := the pattern's index (0 when not in the table);
  // otherwise pattern := the index's pattern (solid for 0 and above 8).
  static void ConvertLineStyleHelper(int toIndex, int& index, unsigned long& pattern);
  void ConvertLineStyleHelper(int toIndex) { ConvertLineStyleHelper(toIndex, m_nLineStyleIndex, m_LineStyle); }

  // A colour as the engine's four components.
  static void ToEngineColor(COLORREF color, double& r, double& g, double& b);

  double m_dSavedHeight = 0;
  std::unique_ptr<CLomixPrimitiveVectors> m_pVectors;
  int m_bLineSpline = 0;
  int m_nKind = -1;
  int m_b3D = 0;
  COLORREF m_LineColor = m_DefaultLineColor;
  double m_LineWidth = m_DefaultLineWidth;
  COLORREF m_LineBackColor = m_DefaultLineBackColor;
  int m_LineBackColorOpacity = m_DefaultLineBackColorOpacity;
  double m_OutlineOpacity = 1.0;
  double m_FillOpacity = m_DefaultFillOpacity;
  COLORREF m_FillColor = m_DefaultFillColor;
  unsigned long m_LineStyle = m_DefaultLineStyle;
  int m_nLineStyleIndex = 0;
  int m_bRedrawOnPosition = 0;
  int m_TilingMethod = 0;
  CString m_TextureFileName;
  double m_TextureScaleX = 1.0;
  double m_TextureScaleY = 1.0;
  double m_TextureRotate = 0;
  CString m_strTextureFilter;
  int m_bBreakLines = 0;
  GEO_TEXTURE m_GeoTexture;
  double m_Order = 0;

 protected:
  // The back colour's opacity for the engine: percent / 100 within 0..1.
  double BackOpacity() const;
  // Whether the bridge stands for an engine instance.
  bool HasInstance() const { return m_pVectors && m_pVectors->GetInstance() != nullptr; }
};
