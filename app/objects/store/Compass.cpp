// The store's compass: a rectangle that is not a project object, textured
// with the compass picture. The picture is the resource "COMPASS" 697,
// written once into the cache folder so that the texture can name a file.
#include <cstdio>

#include "app/objects/moveable/Moveable2.h"
#include "app/objects/seams/ShapeServices.h"
#include "app/objects/store/Army2.h"
#include "wximpl/file/File.h"
#include "wximpl/file/FileStatus.h"
#include "wximpl/resource/Resource.h"

namespace {

constexpr double kCompassSize = 128;
constexpr double kCompassOpacity = 0.8;
constexpr int kHeightAbsolute = 3;
constexpr double kTextureRotation = -90;

// The compass picture's file in the cache folder, written when missing;
// empty when there is no cache folder or no picture.
CString CompassTexture() {
  const CString folder = GetCacheDataPath();
  if (folder.IsEmpty()) return CString();
  const CString path = folder + "compass.png";
  CFileStatus status;
  if (CFile::GetStatus(path, status) && status.m_size > 0) return path;
  void* handle = FindResource(AfxGetResourceHandle(), reinterpret_cast<const char*>(CArmy2::kCompassId),
                              CArmy2::kCompassType);
  const void* bytes = handle ? LoadResource(nullptr, handle) : nullptr;
  const DWORD size = handle ? SizeofResource(nullptr, handle) : 0;
  if (!bytes || size == 0) return CString();
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return CString();
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    std::remove(path);
    return CString();
  }
  return path;
}

}  // namespace

CMoveable2* CArmy2::GetCompass() {
  if (m_pCompass) return m_pCompass;
  const CString texture = CompassTexture();
  CMoveable2* rectangle = nullptr;
  if (ShapeServices().ComCreateRectangle(0, 0, 0, kCompassSize, kCompassSize, 0, kCompassOpacity, 0, kHeightAbsolute,
                                         -1, CString("_COMPASS_"), &rectangle) != 0 ||
      !rectangle)
    return nullptr;
  // Not a project object: out of the store again.
  RemoveObject(rectangle->GetObjectID(), 0, nullptr);
  rectangle->SetRedraw(0);
  ShapeServices().DressCompass(rectangle, texture, kTextureRotation);
  rectangle->m_nTreeFlags &= ~CTreeData::kSaveInFile;
  rectangle->SetClientData(CString("<OBJECTPARAM>IgnoreTerrainZBuffer</OBJECTPARAM>"), CString());
  rectangle->SetRedraw(1);
  m_pCompass = rectangle;
  return rectangle;
}
