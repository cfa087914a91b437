// Fuzz target of the label record: the input's lines up to the first empty
// line are the TEXT list (each read as a text-list record; a malformed one
// is left out), the lines after it label records. Each record is read by a
// label of each kind 0, 1 and 2 that the store's factory makes (without an
// engine: redraw off); a record read is written, read again by the kind its
// first number names, written and read a third time. From the second read on the record is the
// system's own text, so the second and third labels must write the same
// record. A read may end with the record reader's error, never otherwise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/base/project/Profile.h"
#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/labels/Label2.h"
#include "app/objects/labels/LabelFamilies.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/store/ObjectFactory.h"
#include "wximpl/string/String.h"

namespace {

class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};

// The label of kind read from record; null when it refused the record or
// the reader threw.
std::unique_ptr<CLabel2> Read(CArmy2& army, int kind, const CString& record) {
  std::unique_ptr<CLabel2> label(static_cast<CLabel2*>(army.CreateLabel(kind)));
  label->m_bRedraw = 0;
  try {
    if (label->Load(record)) return label;
  } catch (const CProfileError&) {
  }
  return nullptr;
}

// The label kind a record's first number names, as the LABELS section
// reader takes it.
int KindOf(const CString& record) {
  CProfile reader;
  reader.SetBuffer(record);
  int kind = 0;
  try {
    reader.GetIntegerFromBuffer(&kind);
  } catch (const CProfileError&) {
  }
  return kind == 1 || kind == 2 ? kind : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  Tree tree;
  InstallObjectTreeServices(&tree);
  RegisterLabelFamilies();
  {
    // One store for the whole run, emptied after each input as a project
    // unload empties it: making one reserves its look-up tables, which cost
    // far more than reading the records.
    static CArmy2 army;
    InstallObjectStore(&army);
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    bool texts = true;
    while (at <= input.size()) {
      size_t end = input.find('\n', at);
      if (end == std::string::npos) end = input.size();
      const std::string line = input.substr(at, end - at);
      at = end + 1;
      if (texts) {
        if (line.empty()) {
          texts = false;
          continue;
        }
        CProfile reader;
        reader.SetBuffer(line.c_str());
        COrvandelLabel2 text;
        try {
          text.LoadFromBuffer(reader);
          army.AddText(text);
        } catch (const CProfileError&) {
        }
        continue;
      }
      for (int kind = 0; kind <= 2; ++kind) {
        std::unique_ptr<CLabel2> first = Read(army, kind, CString(line.c_str()));
        if (!first) continue;
        const CString once = first->GetStringToSave();
        std::unique_ptr<CLabel2> second = Read(army, KindOf(once), once);
        if (!second) continue;
        const CString twice = second->GetStringToSave();
        std::unique_ptr<CLabel2> third = Read(army, KindOf(twice), twice);
        if (!third || !(third->GetStringToSave() == twice)) {
          std::fprintf(stderr, "label record not stable:\n%s\n", static_cast<const char*>(twice));
          std::abort();
        }
      }
    }
    InstallObjectStore(nullptr);
    army.UnLoad();
    army.ClearResources();
  }
  ResetObjectFactory();
  SetDefaultLabelMaker(nullptr);
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
