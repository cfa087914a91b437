// Fuzz target of the message records: the input is read as one record
// (LoadSingleMessage) and as a project text whose MESSAGES section is read
// (Load); every message read is written back, read again and displayed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Messages.h"
#include "app/layers/messages/MessageCenter.h"
#include "app/objects/identity/SerialNum.h"
#include "wximpl/string/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    CMessageCenter center;
    COVProfile record;
    record.SetBuffer(text.c_str());
    CMessage* message = nullptr;
    center.LoadSingleMessage(record, 0, message);

    COVProfile section;
    section.SetFile(text.data(), text.size());
    center.Load(section, 1);

    // The keys run from 0 without gaps; the copies read below come after.
    const unsigned readCount = static_cast<unsigned>(center.GetCount());
    for (unsigned key = 0; key < readCount; ++key) {
      CMessage* read = center.GetMessage(key);
      COVProfile again;
      again.SetBuffer(read->GetStringToSave(CString()));
      CMessage* copy = nullptr;
      center.LoadSingleMessage(again, read->m_nInstance, copy);
      center.DisplayMessage(read->m_nInstance, read->m_nSerialNumber, CString("0_0"));
    }
    center.MessageDone();
    center.Unload();
    center.MessageDone();
  }
  CSerialNum::ResetForTests();
  return 0;
}
