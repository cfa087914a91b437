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
  m_record.interval = 10;
  m_record.offset = 0;
  CPesadu* table = CreatePesadu(kDefaultTable);
  SetPesadu(table);
  ReleasePesadu(table);
}

CTerrainGrad::~CTerrainGrad() { SetPesadu(nullptr); }

void CTerrainGrad::ReleasePesadu(CPesadu* table) {
  if (table != nullptr && g_tables.release) g_tables.release(table);
}

void CTerrainGrad::SetPesadu(CPesadu* table) {
  if (table != nullptr) table->AddRef();
  ReleasePesadu(m_pPesadu);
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
  if (table != nullptr) table->Init(text);
  return table;
}

void* CTerrainGrad::GetDrawParam(int) {
  m_record.lineColour = m_dwFillColor;
  m_record.contours = m_bContours;
  m_record.table = m_pPesadu;
  m_record.opacity = m_nOpacity;
  return &m_record;
}

void* CTerrainGrad::SetDrawParam(tdTodaySetting* setting, int which) {
  const double scale = setting != nullptr ? setting->m_dHeightScale : 1.0;
  const double offset = setting != nullptr ? setting->m_dHeightOffset : 0.0;
  float interval = float(m_fIntervalMetres / scale);
  if (interval == 0 || m_fIntervalMetres < 0 || !std::isfinite(interval)) interval = 1;
  m_record.interval = interval;
  m_record.offset = float((m_fOffsetMetres - offset) / scale);
  if (scale == 1 && offset == 0)
    m_record.offset -= interval * std::trunc(3000.0f / interval);
  // A reversed range maps its maximum to the table's bottom. An empty range
  // (maximum equal to minimum) gets no index scale: it would be infinite.
  if (m_pPesadu != nullptr && m_pPesadu->Max() != m_pPesadu->Min() &&
      std::isfinite(32767.0f / (m_pPesadu->Max() - m_pPesadu->Min()))) {
    const float k = 32767.0f / (m_pPesadu->Max() - m_pPesadu->Min());
    m_record.indexScale = float(k * scale);
    m_record.indexOffset = float((offset - m_pPesadu->Min()) * k);
  } else {
    m_record.indexScale = m_record.indexOffset = 0;
  }
  return GetDrawParam(which);
}

tPixelFiller CTerrainGrad::GetDrawFunc(bool floatHeights) {
  return floatHeights ? FillPixel_Grad_Float : FillPixel_Grad;
}

int CTerrainGrad::IsSolid() { return (m_dwFillColor >> 24) == 255 && m_nOpacity == 255 ? 1 : 0; }
