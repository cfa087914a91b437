// CGeoTexture: an imagery layer (type 3) or an elevation layer (type 4): a
// geo-referenced raster read through a raster plug-in that the engine
// drapes on the terrain over a rectangle. It is a closed polygon (kind 11 of
// the flat shapes) whose four vertices are the rectangle's corners, drawn
// into the terrain, with a geo-referenced texture instead of an ordinary
// one.
//
// The record adds to the polygon's: "GTD" (source text, initialisation
// text), "GTT" (layer type, height scale, height offset), "GTL" (the
// rectangle x1, y1, x2, y2: west, north, east, south; required), "Proj"
// (four projection texts), and "KC" (imagery: use flag, key colour) or "NV"
// (elevation: use flag, null value).
//
// The source text either begins with "|" or "]" and follows the raster
// file name, or begins with "<" and is the whole source name.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/poly/Primitive2Poly.h"
#include "wximpl/string/String.h"
#include "wximpl/util/ComValue.h"

class CGeoTexture : public CPrimitive2Poly {
 public:
  static constexpr int kKindGeoTexture = 11;
  static constexpr int kLayerImagery = 3;
  static constexpr int kLayerElevation = 4;
  // The variant kinds GetParam answers with besides integers: a double
  // (its bits in llVal) and a text (llVal points at the layer's own text,
  // valid while the layer lives and the text is unchanged).
  static constexpr VARTYPE kVariantDouble = 5;
  static constexpr VARTYPE kVariantText = 8;
  // The object command that sends the camera to the object.
  static constexpr unsigned kCmdJumpToObject = 34310;

  // kind 4 makes an elevation layer, anything else an imagery layer; flag
  // goes to the polygon's tree kind.
  CGeoTexture(int kind, int flag);
  ~CGeoTexture() override = default;

  // --- Added ---
  virtual void SetProjection(CString group, CString system, CString datum, CString unit);

  // --- Overridden ---
  void SetParam(long id, VARIANT value) override;
  // 1 the initialisation text; 2 whether the raster plug-in has several
  // levels (-1 without one); 3 the plug-in query's integer (-1 without a
  // plug-in); 4 to 7 the rectangle x1, y1, x2, y2; others the shape's.
  void GetParam(long id, VARIANT* out) override;
  using CPrimitive2::GetParam;
  using CPrimitive2::SetParam;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  int Draw() override;
  void InternalSetTexture() override;

  void SetHScaleAndHOffset(double scale, double offset);
  int GetUseNull() const { return m_bUseNull; }
  void SetUseNull(int use);
  // Elevation: the null value as a double; imagery: the key colour as an
  // integer.
  VARIANT GetNullValue() const;
  void SetNullValue(VARIANT value);
  // The rectangle: stored, else the engine's texture extent, else (unless
  // the object is in its normal state) a default one at the view's centre;
  // then the four vertices, the radius and the camera.
  void UpdateGeoTexture(int unused, int useStored);
  // The corners of the rectangle moved along its edges at height 0 become
  // the four vertices.
  void BuildVertices(double x1, double y1, double x2, double y2);

  // "<!!!source>..." gives back "source"; other names stay.
  static void FixDisplayName(CString* name);
  // Reads a web-map description; the platform's XML documents make no
  // document here, so it answers 0 and changes nothing.
  static int ReadFromInitParam(CString& init, CString& source);
  // The scripting creator: 0 with the layer in out, 0x80000000 when it
  // cannot be made. init and source count only when they hold a text
  // (kVariantText); any other kind is left out.
  static int ComCreateGeoTexture(int kind, CString file, double x1, double y1, double x2, double y2, VARIANT init,
                                 VARIANT source, long parent, CString name, CGeoTexture** out);

  CString m_strSource;
  CString m_strInit;
  int m_nLayerType = kLayerImagery;
  double m_dHScale = 1.0;
  double m_dHOffset = 0.0;
  // The key colour (imagery) and the null value (elevation) share one place.
  double m_dNullValue = 0;
  int m_bUseNull = 0;

 private:
  static double ValueOf(const VARIANT& value);
  // The text a variant of the text kind points at; false for other kinds
  // and a null text.
  static bool TextOf(const VARIANT& value, CString& text);
};

// The rows of kinds 10 (best path) and 11 (imagery layer) of the shape
// factory.
void RegisterPathAndLayerShapes();
