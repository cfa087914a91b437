// CPictureLabel: the label that shows an image at a point in the world,
// optionally in a frame and with a line under it. The store's factory
// makes it for label kinds 1 (image) and 2 (animation). Its record is the
// label record; its image is the label's image path. Without an image the
// engine bridge shows it with the shared default label's engine label.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/labels/Label2.h"
#include "wximpl/string/String.h"

class CPictureLabel : public CLabel2 {
 public:
  // The property id of the image file, the field a picture label needs.
  static constexpr int kFieldImageFile = 0x20057;

  explicit CPictureLabel(int kind = 0);
  ~CPictureLabel() override = default;

  // Puts the image and the frame into the store's image list (their
  // indexes go into the record).
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  int Draw() override;
  CMoveable2* CreateCopy(int kind) override;
  void PropFieldUpdateData(CFieldValueMap* map) override;
  // The image file's property id while there is no image, else 0.
  int IsMustFieldNotFilled() const override { return m_strImagePath.IsEmpty() ? kFieldImageFile : 0; }

  // Set while the label is new (made by hand, not read from a record):
  // loading a record clears it, and a feature layer clears it on the image
  // labels it makes from its features.
  int m_bNewLabel = 1;
};
