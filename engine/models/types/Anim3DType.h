// The composite image (loadable kind 5): an ordered list of member types (a
// frame image, a text, a border, a font) drawn one over the other into one
// bitmap per animation frame, which become the frame textures. It is rebuilt
// whenever a member changes (the registry's refresh), and shows a
// transparent 32 x 32 placeholder while no member has drawn anything, for
// instance while its frame image downloads.
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/streaming/loadable/LomixLoadable.h"

class CLomixBitmap;
class CLomixList;
class CLomixTexture;
class CLomixTypesManager;
class CTextType;

constexpr tLoadableType LOADABLE_COMPOSITE = 5;
// The depth of the bitmaps composites are drawn in: the label texture depth.
constexpr int kCompositeBitmapDepth = 16;
// The side of the transparent placeholder frame.
constexpr int kPlaceholderSide = 32;
// The device's texture depth in bits per pixel: the graphics manager's
// texture depth, or kCompositeBitmapDepth while there is none.
int DeviceTextureDepth();

class Anim3DType : public CLomixLoadable {
 public:
  // An empty composite; its members are released through the registry (or
  // directly without one). Bitmaps are made at the given depth.
  explicit Anim3DType(CLomixTypesManager* registry = nullptr, int bitsPerPixel = kCompositeBitmapDepth);
  // Deletes remaining frame bitmaps, releases every member, frees the rest.
  ~Anim3DType() override;

  // Appends the list's members (taking over the caller's references), then
  // builds the frames; the result of Refresh.
  int SetTypesList(CLomixList* members);
  // 1 when the list has as many entries as the members and each is a member.
  int CompareTypesList(CLomixList* list) override;
  int DependsOn(CLomixLoadable* loadable) override;
  // The 1-based position among the members; 0 when absent.
  int FindInTypeList(CLomixLoadable* loadable) const;
  // Rebuilds the frames from the members that are ready: state 2 when all
  // are, else 1. 0, a member's error, or LOMIX_COULD_NOT_LOAD_ANIM when the placeholder
  // cannot be made.
  int Refresh() override;

  // The frame bitmaps while the composite is being rebuilt (members draw
  // into them). AddLomixBMP appends one (owned) and counts it.
  void AddLomixBMP(CLomixBitmap* bitmap);
  int GetBitmapCount() const { return static_cast<int>(m_Bitmaps.size()); }
  CLomixBitmap* GetBitmap(int i) const;
  // Puts bitmap in place i and hands back the one it replaces (null outside).
  CLomixBitmap* ReplaceBitmap(int i, CLomixBitmap* bitmap);
  int BitsPerPixel() const { return m_nDepth; }

  // Frame end times for frames of delay hundredths of a second (10 for 0).
  void SetDelay(int delay);
  // The text's background colour, opacity and line height, for the
  // composite and every frame texture.
  void SetTextParam(const CTextType* text);
  // Scale x, the frame's aspect ratio times y, and z; 0.
  int SetScale(double x, double y, double z) override;
  using CLomixLoadable::SetPath;
  void SetPath(const char* path);
  void SetDesc(const char* desc);
  // The border margins (left, top, right, bottom) a border type draws.
  void SetBorderInsets(int left, int top, int right, int bottom);
  // Builds the mip-map levels of every frame texture's first surface.
  void CreateMipMap();
  // A new zero-filled (transparent) 32 x 32 bitmap; the frame size becomes
  // 32 x 32. Null when no surface can be made.
  CLomixBitmap* MakeTranparentBMP();
  // The first member queued for download, or null.
  CLomixLoadable* FindWaitingResourse() const override;
  // Deletes the border margins, the frame textures and the frame end times.
  void Free();

  int FrameCount() const { return m_nFrames; }
  int FrameWidth() const { return m_nFrameWidth; }
  int FrameHeight() const { return m_nFrameHeight; }
  // Cumulative end times in hundredths of a second, FrameCount() + 2 entries;
  // null when no member set a delay.
  const int32_t* FrameEndTimes() const { return m_pEndTimes.get(); }
  int FrameEndTimesCount() const { return m_pEndTimes ? m_nEndTimes : 0; }
  CLomixTexture* Texture(int i) const;
  bool TexturesMade() const { return m_bTexturesMade; }
  const int32_t* BorderInsets() const { return m_pInsets.get(); }
  const std::string& Path() const { return m_Path; }
  const std::string& Desc() const { return m_Desc; }
  int MemberCount() const { return static_cast<int>(m_Members.size()); }
  CLomixLoadable* Member(int i) const;
  uint32_t BackgroundArgb() const { return m_nBackArgb; }
  double Opacity() const { return m_dOpacity; }
  int LineHeight() const { return m_nLineHeight; }
  double ScaleX() const { return m_dScaleX; }
  double ScaleY() const { return m_dScaleY; }
  double ScaleZ() const { return m_dScaleZ; }

 protected:
  // Makes the texture of a frame bitmap with the text settings and keeps it.
  void MakeTexture(CLomixBitmap* bitmap);
  void DeleteBitmaps();

 private:
  void DeleteTextures();

  CLomixTypesManager* m_pRegistry;
  int m_nDepth;
  std::vector<CLomixTexture*> m_Textures;  // owned, one per frame
  std::vector<CLomixBitmap*> m_Bitmaps;    // owned, only while rebuilding
  std::vector<CLomixLoadable*> m_Members;  // one reference each
  uint32_t m_nBackArgb = 0;
  double m_dOpacity = 0;
  int m_nLineHeight = 0;
  int m_nFrames = 0;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  std::unique_ptr<int32_t[]> m_pEndTimes;
  int m_nEndTimes = 0;
  bool m_bTexturesMade = false;
  double m_dScaleX = 0, m_dScaleY = 0, m_dScaleZ = 0;
  std::string m_Desc;
  std::string m_Path;
  std::unique_ptr<int32_t[]> m_pInsets;
};
