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
// Bad texts are refused: an empty range (Max equal to Min) or one whose
// table factor is not finite makes Init fail (a reversed range is kept);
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

// The table's inner record: the caption, the range, the two recorded flags,
// the colour table and the parsed text. Its destructor frees the tree and
// the table.
struct PESADUDATA {
  static constexpr int kCaptionSize = 32;

  PESADUDATA() = default;
  ~PESADUDATA();
  PESADUDATA(const PESADUDATA&) = delete;
  PESADUDATA& operator=(const PESADUDATA&) = delete;

  char m_szCaption[kCaptionSize] = {};  // at most 31 characters
  float m_fMin = 0, m_fMax = 0;
  int32_t m_bStretch = 0;  // the text has a "Streach" element
  int32_t m_bShadow = 0;   // the text has a "Shadow" element
  std::unique_ptr<uint32_t[]> m_pColors;  // 32768 entries 0x00RRGGBB, built on first use
  std::unique_ptr<CXMLTree> m_pTree;      // the text read
};

class CPesadu : public CLomixLoadable, public IPseudoColourTable {
 public:
  static constexpr int kEntries = 32768;
  static constexpr int kCaptionSize = PESADUDATA::kCaptionSize;

  // Kind 10, requested folder "", requested name the name given.
  explicit CPesadu(const char* name);
  ~CPesadu() override;

  // Reads the text once: 0, or -1 when it does not parse, has no
  // "PseudoColors" root or no valid range. A table already read ignores it.
  int Init(const char* text);
  // Frees the tree and the table.
  void Free();
  // The colour table, built on first use; null without a text read.
  const uint32_t* GetPesaduData() override;
  void FillBuffer();
  // Tables are never reloaded.
  int Refresh() override { return 0; }

  const char* Caption() const { return m_Data.m_szCaption; }
  float Min() const { return m_Data.m_fMin; }
  float Max() const { return m_Data.m_fMax; }
  int IsInited() const { return m_bInited; }
  int HasStretch() const { return m_Data.m_bStretch; }
  int HasShadow() const { return m_Data.m_bShadow; }

 private:
  PESADUDATA m_Data;
  int32_t m_bInited = 0;
};
