// The building's record as a whole: the common part of the shape, the
// building's own part (BuildingRecord.cpp), then the attachable-object
// part; and the texture lookup the reader runs for every texture file.
#include <cstddef>

#include "app/base/project/OVProfile.h"
#include "app/base/shared/Paths.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/building/BuildingTextures.h"

int CPrimitive2Building::CheckFile(CString& path) { return ResolveBuildingTexture(path); }

int CPrimitive2Building::Load(const CString& record) {
  // A building is loaded once, right after the store made it.
  if (!m_Vertices.empty() || !m_Faces.empty()) return 0;
  COVProfile profile;
  profile.SetBuffer(record);
  if (!LoadCommonParams(&profile)) return 0;
  // A building stands above the terrain or at an altitude; the other
  // types read as above the terrain.
  if (m_nHeightType != kHeightAbsolute) m_nHeightType = kHeightAboveTerrain;
  tBuildingLooks looks{m_DefaultRoofFace, m_DefaultSideFace, m_DefaultSideFace, m_DefaultRoofRotate};
  looks.roof.m_Color = m_FillColor;
  looks.wall.m_Color = m_LineColor;
  tBuildingPart part;
  if (!ReadBuildingPart(profile, record, looks, [this](CString& path) { CheckFile(path); }, part)) return 0;
  ApplyRecordPart(part);
  // Only the attachable-object part: the shape options of the other shapes
  // ("(Texture)", "(LW)", "(Order)" ...) are no part of a building's record.
  if (!CAttachmentMoveable::Load(record)) return 0;
  return Draw() ? 1 : 0;
}

void CPrimitive2Building::ApplyRecordPart(const tBuildingPart& part) {
  const int n = part.Corners();
  m_nNumOfVertices = n;
  m_Vertices.assign(6 * static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i) {
    double* corner = &m_Vertices[3 * static_cast<std::size_t>(i)];
    corner[0] = part.corners[2 * static_cast<std::size_t>(i)];
    corner[1] = 100.0;
    corner[2] = part.corners[2 * static_cast<std::size_t>(i) + 1];
  }
  // The corners alone are turned: the looks, marks, footprint and roof of
  // the record were saved for the corners as stored.
  m_Faces.clear();
  m_XZ.clear();
  m_TerrainTextureMarks.clear();
  m_RoofOutline.clear();
  SetBuildingDir(n);
  BuildBaseRing(n);
  m_dBuildingHeight = part.height;
  for (int i = 0; i < n; ++i) m_Vertices[3 * static_cast<std::size_t>(i) + 1] = part.height;
  m_nBuildingStyle = part.style;
  m_Faces = part.faces;
  m_dRoofRotate = part.roofRotate;
  m_nTerrainTextureCount = part.terrainTextureCount;
  if (part.xz.empty())
    ResetFootprint(n);
  else
    m_XZ = part.xz;
  m_TerrainTextureMarks = part.marks;
  if (part.hasTop) m_dRooftopHeight = part.rooftopHeight;
  m_nRoofStyle = part.roofStyle;
  m_RoofOutline = part.outline;
  // A roof outline is one point per corner; any other is of no use to the
  // roof and the roof is flat.
  if (!m_RoofOutline.empty() && RoofOutlineCount() != n) {
    m_RoofOutline.clear();
    m_nRoofStyle = kRoofFlat;
  }
  m_dResolution = part.resolution;
  if (part.hasAltitude)
    SetPivotHeight(part.altitude);
  else
    m_dHeight = m_dBuildingHeight;
}

tBuildingPart CPrimitive2Building::MakeRecordPart() {
  const int n = m_nNumOfVertices > 0 && m_Vertices.size() >= 3 * static_cast<std::size_t>(m_nNumOfVertices)
                    ? m_nNumOfVertices
                    : 0;
  tBuildingPart part;
  for (int i = 0; i < n; ++i) {
    part.corners.push_back(m_Vertices[3 * static_cast<std::size_t>(i)]);
    part.corners.push_back(m_Vertices[3 * static_cast<std::size_t>(i) + 2]);
  }
  part.height = m_dBuildingHeight;
  part.style = m_nBuildingStyle;
  if (m_Faces.size() == static_cast<std::size_t>(n) + 1) part.faces = m_Faces;
  part.roofRotate = m_dRoofRotate;
  part.terrainTextureCount = m_nTerrainTextureCount;
  part.marks = m_TerrainTextureMarks;
  part.marks.resize(static_cast<std::size_t>(n), -1);
  if (m_XZ.size() == 2 * static_cast<std::size_t>(n)) part.xz = m_XZ;
  part.hasTop = true;
  part.rooftopHeight = m_dRooftopHeight;
  part.roofStyle = m_nRoofStyle;
  part.outline = m_RoofOutline;
  part.resolution = m_dResolution;
  part.hasAltitude = true;
  part.altitude = PivotHeight();
  return part;
}

CString CPrimitive2Building::GetStringToSave() {
  CArmy2* store = dynamic_cast<CArmy2*>(ObjectStore());
  const CString folder = store ? store->GetSaveFolder() : CString();
  CopyBuildingTextures(m_Faces, folder);
  const int folderSet = folder.IsEmpty() ? 0 : 1;
  const TextureNamer name = [folderSet](const CString& file) { return OvGetSavedResourceName(file, folderSet); };
  return CPrimitive2::GetStringToSave() + WriteBuildingPart(MakeRecordPart(), name) +
         CAttachmentMoveable::GetStringToSave();
}
