// CPesadu: a pseudo-colour table, a loadable of kind 10 shared by caption.
// It is read from a "PseudoColors" XML text:
//   <PseudoColors><Caption>..</Caption><Range><Max>..</Max><Min>..</Min></Range>
//   <Data><Num>n</Num><Node><Val>v</Val><Color>RRGGBB</Color></Node>...</Data>
//   </PseudoColors>
// with the nodes listed from the highest value to the lowest; "Shadow" and
// "Streach" elements are recorded only. Its colour table maps the range
// Min..Max onto 32768 entries 0x00RRGGBB, blending linearly from node to
// node; it is built on first use and never rebuilt.
//
// Bad texts are refused: a range with Max not above Min makes Init fail;
// node values outside the range are bounded to the table, only the nodes
// present are read whatever "Data\Num" says, and entries no pair of nodes
// covers stay 0 (transparent black).
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/objects/raster/PixelFillers.h"
#include "engine/streaming/loadable/LomixLoadable.h"

class CXMLTree;

constexpr tLoadableType kLoadablePseudoColours = 10;

class CPesadu : public CLomixLoadable, public IPseudoColourTable {
 public:
  static constexpr int kEntries = 32768;
  static constexpr int kCaptionSize = 32;

  // Kind 10, requested folder "", requested name the name given.
  explicit CPesadu(const char* name);
  ~CPesadu() override;

  // Reads the text once: 0, or -1 when it does not parse, has no
  // "PseudoColors" root or no valid range. A table already read ignores it.
  int Init(const char* text);
  void Free();
  // The colour table, built on first use; null without a text read.
  const uint32_t* GetPesaduData() override;
  void FillBuffer();
  // Tables are never reloaded.
  int Refresh() override { return 0; }

  const char* Caption() const { return m_szCaption; }
  float Min() const { return m_fMin; }
  float Max() const { return m_fMax; }
  int IsInited() const { return m_bInited; }
  int HasStretch() const { return m_bStretch; }
  int HasShadow() const { return m_bShadow; }

 private:
  char m_szCaption[kCaptionSize] = {};
  float m_fMin = 0, m_fMax = 0;
  int32_t m_bStretch = 0;
  int32_t m_bShadow = 0;
  std::unique_ptr<uint32_t[]> m_pColors;
  std::unique_ptr<CXMLTree> m_pTree;
  int32_t m_bInited = 0;
};
