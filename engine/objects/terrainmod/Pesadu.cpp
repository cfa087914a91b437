#include "engine/objects/terrainmod/Pesadu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "wximpl/xml/XMLNode.h"
#include "wximpl/xml/XMLTree.h"

PESADUDATA::~PESADUDATA() = default;

CPesadu::CPesadu(const char* name) : CLomixLoadable("", name != nullptr ? name : "", kLoadablePseudoColours) {}

CPesadu::~CPesadu() { Free(); }

void CPesadu::Free() {
  m_Data.m_pTree.reset();
  m_Data.m_pColors.reset();
}

int CPesadu::Init(const char* text) {
  if (m_bInited) return 0;
  Free();
  if (text == nullptr) return -1;
  m_Data.m_pTree = std::make_unique<CXMLTree>();
  CXMLTree& tree = *m_Data.m_pTree;
  if (!tree.ReadFromBuffer(text, static_cast<int>(std::strlen(text))) || tree.m_pRoot == nullptr) {
    m_Data.m_pTree.reset();
    return -1;
  }
  CXMLNode* root = tree.m_pRoot->GetNode("PseudoColors");
  if (root == nullptr) {
    m_Data.m_pTree.reset();
    return -1;
  }
  m_Data.m_szCaption[0] = 0;
  char* caption = nullptr;
  if (root->GetKey("Caption", &caption) && caption != nullptr) {
    std::strncpy(m_Data.m_szCaption, caption, kCaptionSize - 1);
    m_Data.m_szCaption[kCaptionSize - 1] = 0;
  }
  float max = 0, min = 0;
  // A range must be present and not empty, and the table's factor (entries
  // per unit of range, taken in single precision as the fill does) finite:
  // every index divides by it. A reversed range is kept; its table covers nothing.
  if (!root->GetKey("Range\\Max", &max) || !root->GetKey("Range\\Min", &min) || !(max != min) ||
      !std::isfinite(max - min) || !std::isfinite(float(kEntries) / (max - min))) {
    m_Data.m_pTree.reset();
    return -1;
  }
  m_Data.m_fMax = max, m_Data.m_fMin = min;
  m_Data.m_bShadow = root->GetNode("Shadow") != nullptr;
  m_Data.m_bStretch = root->GetNode("Streach") != nullptr;
  m_bInited = 1;
  return 0;
}

const uint32_t* CPesadu::GetPesaduData() {
  if (m_Data.m_pTree == nullptr) return nullptr;
  if (m_Data.m_pColors == nullptr) {
    m_Data.m_pColors = std::make_unique<uint32_t[]>(kEntries);  // zero: uncovered entries are transparent
    FillBuffer();
  }
  return m_Data.m_pColors.get();
}

void CPesadu::FillBuffer() {
  if (m_Data.m_pColors == nullptr || m_Data.m_pTree == nullptr) return;
  CXMLNode* root = m_Data.m_pTree->m_pRoot->GetNode("PseudoColors");
  if (root == nullptr) return;
  int n = 0;
  root->GetKey("Data\\Num", &n);
  // Only the nodes present are read.
  n = std::min(n, root->GetNode("Data") != nullptr ? root->GetNode("Data")->GetNodeCount("Node") : 0);
  const float k = float(kEntries) / (m_Data.m_fMax - m_Data.m_fMin);
  auto node = [&](int d, float* value, uint32_t* colour) {
    char path[48];
    std::snprintf(path, sizeof path, "Data\\Node[%d]", d);
    CXMLNode* at = root->GetNode(path);
    *value = 0;
    *colour = 0;
    if (at == nullptr) return false;
    at->GetKey("Val", value);
    char* text = nullptr;
    unsigned c = 0;
    if (at->GetKey("Color", &text) && text != nullptr) std::sscanf(text, "%X", &c);
    *colour = c & 0xFFFFFF;
    return true;
  };
  // An index bounded to the table (one past its end is the top); a value
  // that is not a number has no place in it (-1).
  auto index = [&](float v) {
    const double i = std::trunc(double(v - m_Data.m_fMin) * double(k) + 0.5);
    if (std::isnan(i)) return -1;
    return static_cast<int>(std::clamp(i, 0.0, double(kEntries)));
  };
  for (int d = n - 1; d >= 1; --d) {
    float vd, ve;
    uint32_t cd, ce;
    if (!node(d, &vd, &cd) || !node(d - 1, &ve, &ce)) continue;
    const int i = index(vd), f = index(ve);
    if (i == f || i < 0 || f < 0) continue;
    int32_t run[3], step[3];
    for (int ch = 0; ch < 3; ++ch) {
      const int shift = 16 - 8 * ch;
      run[ch] = int32_t((cd >> shift) & 0xFF) << 16;
      step[ch] = ((int32_t((ce >> shift) & 0xFF) << 16) - run[ch]) / (f - i);
    }
    for (int e = i; e < f; ++e) {
      for (int ch = 0; ch < 3; ++ch) run[ch] += step[ch];
      m_Data.m_pColors[size_t(e)] = uint32_t(run[0] >> 16 & 0xFF) << 16 | uint32_t(run[1] >> 16 & 0xFF) << 8 |
                             uint32_t(run[2] >> 16 & 0xFF);
    }
  }
}
