// The frame image type (loadable kind 6): an image file, possibly animated,
// whose frames become a composite's frame bitmaps. Shared through the
// registry by its requested folder and file name; a URL is downloaded first
// and the composites built from it are rebuilt when it arrives.
// Threads: the browser's thread only.
#pragma once

#include <memory>
#include <string>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/types/ResourceType.h"

class CImageLoader;

constexpr tLoadableType LOADABLE_FRAME = 6;

// The folder and the file name joined with '/', unless the folder already
// ends in a slash or a backslash (an empty folder has no separator of its
// own). Inline content (a name beginning with '<') without a folder stays
// the name alone, so that the image reader finds the content in it.
std::string JoinResourcePath(const char* folder, const char* name);

class CFrameType : public CResourceType {
 public:
  // Resolves the names (a URL through the cache or the download pool); a
  // file that is ready gets its full path at once.
  CFrameType(const char* folder, const char* name);
  ~CFrameType() override;

  // Rebuilds the full path from the resolved names; nothing for an empty
  // file name. 0.
  int Refresh() override;
  // Reads every frame of the image into the composite's bitmaps (reusing
  // those that exist, appending new ones at the composite's depth), sets the
  // composite's path, description and frame delay. 0, LOMIX_COULD_NOT_LOAD_ANIM, or the
  // loader's error.
  int Combine(Anim3DType* composite) override;

  // The folder and file name joined; null before the first Refresh.
  const char* FullPath() const { return m_bHasPath ? m_FullPath.c_str() : nullptr; }

 private:
  std::string m_FullPath;
  bool m_bHasPath = false;
  std::unique_ptr<CImageLoader> m_pLoader;
};
