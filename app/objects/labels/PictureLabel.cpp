/*
 * Builds the picture kind of label on CLabel2: a rebuild fills the frame struct, creates the
 * picture sign and lets the base add line, lock mode and limits. Saving puts the image in the
 * store first, because the base writes its index into the record.
 */
#include "app/objects/labels/PictureLabel.h"

#include "app/base/shared/Paths.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/store/Army2.h"

CPictureLabel::CPictureLabel(int kind) : CLabel2(kind) {
  m_strName = OvMakeIndexedName("New Image Label");
  m_nSourceType = kSourceImage;
  m_bLimitGrowth = 0;
}

CMoveable2* CPictureLabel::CreateCopy(int kind) { return CMoveable2::CreateCopy(new CPictureLabel(kind)); }

void CPictureLabel::PropFieldUpdateData(CFieldValueMap* map) {
  CLabel2::PropFieldUpdateData(map);
  if (map->IsQuery())
    map->SetAt(kFieldImageFile, CFieldVariant::Text(m_strImagePath));
  else
    map->UpdateValue(kFieldImageFile, m_strImagePath);
}

CString CPictureLabel::GetStringToSave() {
  if (CArmy2* store = Store()) m_nSourceIndex = store->AddImage(m_strImagePath);
  return CLabel2::GetStringToSave();
}

int CPictureLabel::Load(const CString& record) {
  m_bNewLabel = 0;
  if (!CLabel2::Load(record)) return 0;
  CArmy2* store = Store();
  // The base load settles the frame's index, and the file must be looked up from it before Draw
  // fills the frame struct.
  m_strFrameFile = store ? store->GetImage(m_nFrameImageIndex) : CString();
  return Draw();
}

int CPictureLabel::Draw() {
  if (!m_bRedraw) return 1;
  FillFrameStruct();
  if (!m_Label.CreatePictureLabel(m_strImagePath, m_dScale, m_dX, EngineHeight(), m_dY, m_nPivotVertical,
                                  m_nPivotHorizontal, m_Frame))
    return 0;
  return CLabel2::Draw();
}
