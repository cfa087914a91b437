// Fuzz target of one object record's tree, tooltip, description, hot-link
// and serial items: the record is read by a hot-link tree item (hot link,
// tree item, identity) and by a tooltip part, written back and read again.
// The object tree and the message center are the seams' defaults, with a
// tree that exists so that the tree item is read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/tree/HotLinkData.h"
#include "app/objects/tree/TreeData.h"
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
  const CString record(text.c_str());
  {
    CHotLink link(1);
    link.Load(record);
    CHotLink again(1);
    again.Load(link.GetStringToSave());
    (void)again.GetUniqSerial();
    (void)again.StaticGetUniqSerial();
    link.OnCommand(CSerialNum::kCmdAutoStart);
    CTollTipData tip;
    tip.Load(record);
    CTollTipData tipAgain;
    tipAgain.Load(tip.GetStringToSave());
    CSerialNum::LoadAutoStart(record, 0);
  }
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
