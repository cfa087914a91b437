// Fuzz target of threat dome records with their XML mesh streams: the input
// is read as a dome record (its "TD" and "XML" parts), and its "XML" string,
// or the whole input when it has none, is read as a stream by the stream
// reader. A stream the reader accepts names only points it holds; whatever
// the stream, nothing is read past its blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/analysis/LomixThreatDome.h"
#include "app/objects/analysis/ThreatDome.h"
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
    CThreatDome dome;
    dome.Load(CString(text.c_str()));
    dome.GetStringToSave();
  }
  const size_t open = text.find("<{>");
  const size_t close = text.find("<}>", open == std::string::npos ? 0 : open);
  const std::string stream =
      open != std::string::npos && close != std::string::npos ? text.substr(open + 3, close - open - 3) : text;
  CLomixThreatDome reader(nullptr);
  void* instance = nullptr;
  const int code = reader.CreateThreatDomeFromStream(&instance, stream.data(), static_cast<int>(stream.size()));
  if (code != 0 && code != CLomixThreatDome::kBadStream) std::abort();
  for (unsigned short index : reader.Lines())
    if (index >= reader.GetNumPoints()) std::abort();
  InstallObjectTreeServices(nullptr);
  return 0;
}
