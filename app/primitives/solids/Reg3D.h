// CPrimitive2Reg3D: the regular shape made a solid standing on its pivot. It
// adds the solid's height and the record, dimension, box and information
// handling the cylinder, the cone, the ellipsoid and the sphere share; it is
// never made on its own.
//
// Heights: m_dHeight here is the solid's own height (the cylinder's
// extrusion, the cone's apex, the ellipsoid's full height). It hides the
// moveable base's field of the same name, the pivot's height above the
// terrain, which this family reaches as CMoveable2::m_dHeight.
//
// Records (3D_PRIMITIVES, after the common prefix, no tag): the vertex
// count, x, y, the pivot height, the radius, the solid height, yaw, pitch
// and roll. A record whose count the solid cannot mesh fails its load (0);
// a number that is missing, malformed or not finite throws the record
// reader's error text to the caller.
// Threads: the browser's thread only.
#pragma once

#include "app/primitives/reg/Primitive2Reg.h"
#include "app/primitives/solids/SolidCommon.h"
#include "wximpl/string/String.h"

class COVProfile;

class CPrimitive2Reg3D : public CPrimitive2Reg {
 public:
  explicit CPrimitive2Reg3D(int treeKind = 1);

  // Width and depth as the flat shape takes them (drawn once with the old
  // height); flag 4 sets the height and is reported.
  void SetDimensions(double width, double depth, double height, unsigned long& flags) override;
  // |2 radius X|, |2 radius Z| and the height as it stands (not made
  // positive).
  void GetDimensions(double& width, double& depth, double& height) override;
  CString GetStringToSave() override;
  int Load(const CString& record) override;
  CString GetGeneralInfoString() override;
  CMoveable2* CreateCopy(int kind) override;
  // The flat box with the maximum's height raised by the solid's height.
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override;
  // The height as field 0x20024 after the regular shape's fields.
  void PropFieldUpdateData(CFieldValueMap* map) override;

  // The solid's height in metres (see the header note).
  double m_dHeight = 0;

 protected:
  // The most base vertices a record of this solid may carry: its mesh's
  // 16-bit indices must not wrap.
  virtual int MostRecordSegments() const { return kMaxRecordSegments; }
  // A fresh bridge with the mesh, its pivot at the stored height raised by
  // lift, turned over about the east axis when asked; then the base Draw.
  int DrawMesh(int vertexCount, double* vertices, int triangleCount, unsigned short* triangles, int lineCount,
               unsigned short* lines, double lift, bool turnOver);
  int DrawMesh(int vertexCount, double* vertices, const tSolidLists& lists, double lift, bool turnOver);};
