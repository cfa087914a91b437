// CTerrainGrad: a polygon that colours the terrain inside it by height
// through a pseudo-colour table and draws contour lines at a fixed interval
// in metres. Its record (the interval, offset and table index in the block's
// height units) is recomputed for every block it is painted into.
//
// Tables are loadables of kind 10 shared by caption through the types
// registry, which lives above this layer: its owner installs how tables are
// made and released (SetTableRegistry). Without one, CreatePesadu makes an
// unshared table.
//
// Threads: the browser's thread only.
#pragma once

#include <functional>

#include "engine/objects/primitive/Primitive.h"
#include "engine/objects/raster/PixelFillers.h"
#include "engine/objects/terrainmod/Pesadu.h"

// Its gradient record (tGradDrawParam: interval, offset, contours, table,
// line colour, index scale and offset, opacity) comes first after the
// primitive's fields; GetDrawParam hands it out.
class CTerrainGrad : public CPrimitive, public tGradDrawParam {
 public:
  // The default table's text: 1000 m red, 1500 m green, 2000 m blue.
  static const char* const kDefaultTable;

  // How tables are shared: create returns the table listed under the caption
  // with one more reference, or a new one; release drops one reference.
  struct tTableRegistry {
    std::function<CPesadu*(const char* caption)> create;
    std::function<void(CPesadu*)> release;
  };
  static void SetTableRegistry(tTableRegistry registry);
  static void ResetTableRegistry();

  // Interval 10 and offset 0 (per block), contours on, opacity 255, the
  // default table; the creator sets the metre values.
  CTerrainGrad(int n, const double* vertices, int closed);
  ~CTerrainGrad() override;

  void* SetDrawParam(tdTodaySetting* setting, int which) override;
  void* GetDrawParam(int which) override;
  tPixelFiller GetDrawFunc(bool floatHeights) override;
  int IsSolid() override;

  // Holds the table (one more reference) in place of the old one (released);
  // null leaves none.
  void SetPesadu(CPesadu* table);
  // m_pPesadu holds only tables SetPesadu gave it.
  CPesadu* GetPesadu() const { return static_cast<CPesadu*>(m_pPesadu); }
  // The table for a pseudo-colour text, with one reference for the caller;
  // null without a caption or when the registry refuses.
  static CPesadu* CreatePesadu(const char* text);
  static void ReleasePesadu(CPesadu* table);

  float m_fIntervalMetres = 50;  // the contour interval in metres
  float m_fOffsetMetres = 0;     // the contour offset in metres
};
