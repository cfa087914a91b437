// CCPT: a point cloud read from a ".cpt" file, a static model whose engine
// model is a point-cloud model. It keeps an intensity range with its
// 256-entry intensity table, a colour palette (the default one or one read
// from a RIFF palette file), a list of box slicers that limit which points
// are shown, and two optional shapes drawn into the terrain under the
// cloud: a black cover rectangle and a flattened footprint. Its record is
// a model's record followed by the "CPT", "CPT_BOXES" and "CPT_FLAT" items;
// object streams with code 10000 make it.
//
// Every engine call for point clouds does nothing on this platform, so a
// cloud keeps its record whole but shows nothing.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/base/bridge/LomixPrimitive.h"
#include "app/objects/models/Static3D.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

struct CPTSlicer {
  double dFirst[3] = {0.0, 0.0, 0.0};
  double dSecond[3] = {1.0, 1.0, 1.0};
  // A turn about the vertical axis, degrees.
  double dAngle = 0.0;
  int nFlag = 0;
};

class CCPT : public C3DStatic2 {
 public:
  static constexpr int kPaletteSize = 256;
  // The RIFF header a palette file starts with, then 256 four-byte entries.
  static constexpr int kPaletteHeader = 24;
  static constexpr int kPaletteBytes = kPaletteSize * 4;
  static constexpr int kInitialSlicers = 10;
  // The most slicers a cloud holds; a record claiming more stops there.
  static constexpr int kMaxSlicers = 1 << 16;

  explicit CCPT(int kind);
  ~CCPT() override;

  void Show(int show) override;
  int SetPosition(double x, double y, double height, double yaw, double pitch, double roll) override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  void ObjectLoadCallback(int status) override;
  int SetModelFileName(CString file) override;

  // Null: the default palette. Empty: nothing. Otherwise the palette is
  // read from the file; a file that cannot be opened or is shorter than
  // its header and 256 entries leaves the palette as it was. 1 when read.
  int SetPalFile(const CString* file);
  void SetIntensityTable();
  void SetMinIntensity(int value);
  void SetMaxIntensity(int value);
  int SetAutoMinMaxIntensity();
  // Chooses the intensity range from a 256-bin histogram.
  void AutoMinMaxIntensity(const int* histogram);
  void SetModelPalette();
  void AddModelAllSlicers();
  int GetDefaultLocation(double& x, double& height, double& y);
  int GetDefaultLocationCS(CString& a, CString& b, CString& c, CString& d);
  int GetDataFormat();
  // Grows the slicer array (doubling) to hold n more slicers than are in
  // use; answers n + the slicers in use. A request beyond kMaxSlicers or a
  // negative one grows nothing and answers the slicers in use.
  int ExpandSlicerArray(int n);
  void StretchMinMax(_LomixVec& min, _LomixVec& max);
  void GetBoundingBox(_LomixVec& min, _LomixVec& max, double factor);
  // Eight corners (x, height, y each) of the box in the world.
  void GetSelectionBox(double corners[24], double factor);
  int DrawCover();
  void DrawFlatten();

  static int ComCreatePointCloudModel(CString file, double x, double y, double height, double yaw, double pitch,
                                      double roll, int heightType, long parentGroup, CString name, CCPT** out);

  // The default palette: six colour ramps, alpha 255.
  static const uint32_t* m_DefaultPal;

  std::vector<CPTSlicer> m_pSlicers;
  int m_nSlicers = 1;
  int m_nSlicerCapacity = kInitialSlicers;
  int m_nCurrentSlicer = 0;
  // The values a record written for a default cloud carries; the record's
  // "CPT" item replaces them.
  double m_dHighQuality = 1.0;
  double m_dPointSize = 1.0;
  int m_nPaletteMode = 2;
  CString m_strPalFile;
  double m_dQualityDiffHighMedium = 0.0;
  double m_dMaxPointSize = 10.0;
  int m_nPalettePercent = 0;
  int m_nMinIntensity = 0;
  int m_nMaxIntensity = 255;
  double m_dPaletteValue1 = 0.0;
  double m_dPaletteValue2 = 1.0;
  uint32_t m_Palette[kPaletteSize];
  unsigned char m_IntensityTable[kPaletteSize];
  int m_bDefaultPalette = 1;
  int m_bCover = 0;
  std::unique_ptr<CLomixPrimitiveVectors> m_pCover;
  int m_bFlatten = 0;
  std::unique_ptr<CLomixPrimitive> m_pFlatten;

 private:
  // Reads the three point-cloud items; false at the first unreadable value.
  bool ReadCloudItems(const CString& record);
};
