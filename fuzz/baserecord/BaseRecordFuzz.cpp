// Fuzz target of the base record and the attachment part of an object
// record: the input is read by an attachable test family, written, read by
// a second object, written again and read by a third. From the second read
// on the record is the system's own text, so the second and third objects
// must hold the same members and write the same record (the first read may
// round numbers to the writer's six decimals or drop what it cannot read).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/base/shared/Messages.h"
#include "app/objects/identity/SerialNum.h"
#include "app/objects/moveable/AttachmentMoveable.h"
#include "app/objects/seams/ObjectTreeServices.h"
#include "wximpl/string/String.h"

namespace {

class Tree : public IObjectTreeServices {
 public:
  bool HasTree() override { return true; }
};

class Family : public CAttachmentMoveable {
 public:
  int GetDefaultList() override { return 1; }
  int SetPosition(double, double, double, double, double, double) override { return 1; }
  int IsValid() override { return 1; }
  CString GetType() override { return CString("Fuzz"); }
  void* GetNextInstance(int&) const override { return nullptr; }
  CMoveable2* CreateCopy(int) override { return CMoveable2::CreateCopy(new Family()); }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override { min = max = _LomixVec{0, 0, 0}; }
};

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameMembers(Family& a, Family& b) {
  return a.m_bSavedShow == b.m_bSavedShow && a.m_bGroundObject == b.m_bGroundObject &&
         Same(a.m_dMaxVisDist, b.m_dMaxVisDist) && Same(a.m_dMinVisDist, b.m_dMinVisDist) &&
         Same(a.m_dOriginalHeight, b.m_dOriginalHeight) && a.m_strDescription == b.m_strDescription &&
         a.m_strTollTip == b.m_strTollTip && a.m_strClientData == b.m_strClientData &&
         a.m_nMessageId == b.m_nMessageId && a.m_bShowInTree == b.m_bShowInTree &&
         a.m_nSerialNumber == b.m_nSerialNumber && Same(a.m_dRadius, b.m_dRadius) && a.m_bAttached == b.m_bAttached &&
         a.m_nAttachedSerial == b.m_nAttachedSerial && Same(a.m_dAttachDeltaX, b.m_dAttachDeltaX) &&
         Same(a.m_dAttachDeltaZ, b.m_dAttachDeltaZ) && Same(a.m_dAttachDeltaHeight, b.m_dAttachDeltaHeight) &&
         a.m_nActivationCode == b.m_nActivationCode && a.m_nActivationParam == b.m_nActivationParam;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CSuppressMessages::m_bSuppressMessages = 1;
  static Tree tree;
  InstallObjectTreeServices(&tree);
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    Family first;
    first.Load(CString(text.c_str()));
    Family second;
    second.Load(first.GetStringToSave());
    const CString written = second.GetStringToSave();
    Family third;
    third.Load(written);
    const CString again = third.GetStringToSave();
    if (!SameMembers(second, third) || again != written) {
      std::fprintf(stderr, "written:    [%s]\nread again: [%s]\n", static_cast<const char*>(written),
                   static_cast<const char*>(again));
      std::abort();
    }
  }
  CSerialNum::ResetForTests();
  InstallObjectTreeServices(nullptr);
  return 0;
}
