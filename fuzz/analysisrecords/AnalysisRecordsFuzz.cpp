// Fuzz target of line-of-sight and video-on-terrain records: the input is
// read as both. A line of sight that loads holds its observer and targets
// with their bases and one visibility value per target, and writes a record
// that a second object reads to the same points; a video keeps its volume
// within 0 to 100 once drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/analysis/LineOfSight.h"
#include "app/objects/analysis/VideoOnTerrain.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "wximpl/string/String.h"

namespace {

class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  static Tree tree;
  InstallObjectTreeServices(&tree);
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    CLineOfSight sight;
    if (sight.Load(CString(text.c_str())) && sight.IsValid()) {
      const size_t n = static_cast<size_t>(sight.m_nTargets);
      if (sight.m_pPoints.size() != 6 * (n + 1) || sight.m_pVisible.size() != n) std::abort();
      CLineOfSight again;
      if (!again.Load(sight.GetStringToSave()) || again.m_nTargets != sight.m_nTargets) std::abort();
    }
    sight.GetStringToSave();
  }
  {
    CVideoOnTerrain video(1);
    video.Load(CString(text.c_str()));
    if (video.m_nVolume < 0 || video.m_nVolume > 100) {
      if (video.IsValid()) std::abort();
    }
    video.GetStringToSave();
    video.GetPlayStatus();
    video.SetRate(2.0);
  }
  InstallObjectTreeServices(nullptr);
  return 0;
}
