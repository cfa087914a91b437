// Fuzz target of an item's client data: the input is split at its first
// newline into a namespace name and a text; the text is set as the default
// part and as the namespace's part, both parts are read back, the
// identifiers are taken from it and its attribute trees are built.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/tree/TreeData.h"
#include "wximpl/string/String.h"

namespace {
class Item : public CTreeData {
 public:
  Item() : CTreeData(1) {}
  int LoadMenu(CMenu*) override { return 0; }
  int GetIconIndex() override { return 0; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string name = split == std::string::npos ? std::string() : input.substr(0, split);
  const std::string text = split == std::string::npos ? input : input.substr(split + 1);
  CString ns(name.c_str());
  const CString value(text.c_str());

  Item item;
  item.PreParseClientData(value);
  item.SetClientData(value, CString());
  item.SetClientData(value, ns);
  (void)item.GetClientData(CString());
  (void)item.GetClientData(ns);
  (void)item.GetXMLClientData(ns);
  (void)item.StaticGetXMLClientData(CString());
  CString stored = value;
  CTreeData::SetClientDataNamespace(stored, CString(), ns);
  (void)CTreeData::GetClientDataNamespace(stored, ns);
  return 0;
}
