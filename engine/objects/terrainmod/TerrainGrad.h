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
#include "engine/objects/terrainmod/Pesadu.h"

class CTerrainGrad : public CPrimitive {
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
  CPesadu* GetPesadu() const { return m_pPesadu; }
  // The table for a pseudo-colour text, with one reference for the caller;
  // null without a caption or when the registry refuses.
  static CPesadu* CreatePesadu(const char* text);
  static void ReleasePesadu(CPesadu* table);

  float m_fIntervalMetres = 50;
  float m_fOffsetMetres = 0;
  int32_t m_bContours = 1;
  int32_t m_nOpacity = 255;

 private:
  CPesadu* m_pPesadu = nullptr;
  tGradDrawParam m_record;
};
