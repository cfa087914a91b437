/*
 * Colours terrain by height inside a polygon, using a reference-counted colour table plus contour
 * settings. The creator's metre values are turned into block height units by SetDrawParam, which
 * must run for each block before the filler reads the record. Tables come and go through one
 * registry shared by all gradients.
 */
#include "engine/objects/terrainmod/TerrainGrad.h"

#include <cmath>
#include <cstring>
#include <string>


const char* const CTerrainGrad::kDefaultTable =
    "<PseudoColors><Caption>Default</Caption><Range><Max>2000.000000</Max><Min>1000.000000</Min></Range>"
    "<Data><Num>3</Num><Node><Val>2000.000000</Val><Color>0000FF</Color></Node><Node><Val>1500.000000</Val>"
    "<Color>00FF00</Color></Node><Node><Val>1000.000000</Val><Color>FF0000</Color></Node></Data></PseudoColors>";

namespace {

CTerrainGrad::tTableRegistry UnsharedTables() {
  return {[](const char* caption) { return new CPesadu(caption); },
          [](CPesadu* table) {
            if (table != nullptr) table->Release();
          }};
}

CTerrainGrad::tTableRegistry g_tables = UnsharedTables();

}  // namespace

void CTerrainGrad::SetTableRegistry(tTableRegistry registry) { g_tables = std::move(registry); }
void CTerrainGrad::ResetTableRegistry() { g_tables = UnsharedTables(); }

CTerrainGrad::CTerrainGrad(int n, const double* vertices, int closed) : CPrimitive(n, vertices, closed) {
  m_fInterval = 10;
  m_fOffset = 0;
  // CreatePesadu hands over one reference and SetPesadu takes its own, so the creator's is dropped
  // here and the object keeps one.
  CPesadu* table = CreatePesadu(kDefaultTable);
  SetPesadu(table);
  ReleasePesadu(table);
}

CTerrainGrad::~CTerrainGrad() { SetPesadu(nullptr); }

void CTerrainGrad::ReleasePesadu(CPesadu* table) {
  if (table != nullptr && g_tables.release) g_tables.release(table);
}

void CTerrainGrad::SetPesadu(CPesadu* table) {
  // The new table is referenced before the old one is released, so setting the same table again
  // cannot free it in between.
  if (table != nullptr) table->AddRef();
  ReleasePesadu(GetPesadu());
  m_pPesadu = table;
}

CPesadu* CTerrainGrad::CreatePesadu(const char* text) {
  if (text == nullptr) return nullptr;
  const char* open = std::strstr(text, "<Caption>");
  const char* close = std::strstr(text, "</Caption>");
  if (open == nullptr || close == nullptr) return nullptr;
  open += std::strlen("<Caption>");
  // The caption is cut to the buffer it is copied into.
  constexpr size_t kCaptionBuffer = 1024;
  const size_t length = close > open ? std::min(size_t(close - open), kCaptionBuffer - 1) : 0;
  const std::string caption(open, length);
  if (!g_tables.create) return nullptr;
  CPesadu* table = g_tables.create(caption.c_str());
  // The result is not checked: a table whose text was refused is still returned, and one already
  // read keeps its first text.
  if (table != nullptr) table->Init(text);
  return table;
}

void* CTerrainGrad::GetDrawParam(int) {
  m_dwLineColor = m_dwFillColor;
  return static_cast<tGradDrawParam*>(this);
}

void* CTerrainGrad::SetDrawParam(tdTodaySetting* setting, int which) {
  const double scale = setting != nullptr ? setting->m_dHeightScale : 1.0;
  const double offset = setting != nullptr ? setting->m_dHeightOffset : 0.0;
  float interval = float(m_fIntervalMetres / scale);
  if (interval == 0 || m_fIntervalMetres < 0 || !std::isfinite(interval)) interval = 1;
  m_fInterval = interval;
  m_fOffset = float((m_fOffsetMetres - offset) / scale);
  // The offset moves down by whole intervals only: 70 gives trunc(42.86) = 42 steps, or 2940.
  if (scale == 1 && offset == 0)
    m_fOffset -= interval * std::trunc(3000.0f / interval);
  // A reversed range maps its maximum to the table's bottom. An empty range
  // (maximum equal to minimum) gets no index scale: it would be infinite.
  const CPesadu* table = GetPesadu();
  if (table != nullptr && table->Max() != table->Min() && std::isfinite(32767.0f / (table->Max() - table->Min()))) {
    // With range 1000 to 2000, k is 32.767; at scale 1 and offset 0, height 1500 lands on index
    // 16383.5, mid-table.
    const float k = 32767.0f / (table->Max() - table->Min());
    m_fIndexScale = float(k * scale);
    m_fIndexOffset = float((offset - table->Min()) * k);
  } else {
    m_fIndexScale = m_fIndexOffset = 0;
  }
  return GetDrawParam(which);
}

tPixelFiller CTerrainGrad::GetDrawFunc(bool floatHeights) {
  return floatHeights ? FillPixel_Grad_Float : FillPixel_Grad;
}

int CTerrainGrad::IsSolid() { return (m_dwFillColor >> 24) == 255 && m_nOpacity == 255 ? 1 : 0; }
