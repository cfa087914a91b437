#include "engine/models/types/FrameType.h"

#include <cstring>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/bitmap/SysBitmap.h"
#include "engine/media/image/AnimImage.h"
#include "engine/media/image/ImageLoader.h"
#include "engine/models/types/Anim3DType.h"

// Folder and name with a slash between them, the separator of this
// platform's paths (a backslash would be part of the file's name here).
std::string JoinResourcePath(const char* folder, const char* name) {
  std::string path = folder ? folder : "";
  // Inline content is known by its leading '<': a slash put before it would
  // make it a file name that does not exist.
  if (path.empty() && name && name[0] == '<') return name;
  const bool separated = !path.empty() && (path.back() == '/' || path.back() == '\\');
  if (!separated) path += '/';
  return path + (name ? name : "");
}

CFrameType::CFrameType(const char* folder, const char* name)
    : CResourceType(folder, name, LOADABLE_FRAME), m_pLoader(std::make_unique<CImageLoader>(0)) {
  if (GetLoadState() == LOAD_STATE_READY) Refresh();
}

CFrameType::~CFrameType() = default;

int CFrameType::Refresh() {
  const char* name = GetFileName();
  if (name == nullptr || *name == 0) return 0;
  m_FullPath = JoinResourcePath(GetFolder(), name);
  m_bHasPath = true;
  return 0;
}

int CFrameType::Combine(Anim3DType* composite) {
  composite->SetPath(GetFolder());
  composite->SetDesc(GetFileName());
  const int opened = m_pLoader->Open(FullPath());
  if (opened != 0) return opened;
  int result = 0;
  int i = 0;
  for (CLomixBitmap* image = m_pLoader->NextImage(); image; image = m_pLoader->NextImage(), ++i) {
    CLomixBitmap* frame = composite->GetBitmap(i);
    if (frame == nullptr) {
      frame = new CLomixBitmap(image->m_width, image->m_height, composite->BitsPerPixel());
      if (!frame->CreateSurface()) {
        delete frame;
        result = LOMIX_COULD_NOT_LOAD_ANIM;
        break;
      }
      composite->AddLomixBMP(frame);
    }
    // A frame whose pixels could not be copied is no picture: handed on, it
    // would show as a blank (wholly transparent) image.
    if (!SysLomixBitBlt(frame, 0, 0, frame->m_width, frame->m_height, image, 0, 0, 0)) {
      result = LOMIX_COULD_NOT_LOAD_ANIM;
      break;
    }
  }
  if (result == 0)
    if (CAnimImage* reader = m_pLoader->Reader()) composite->SetDelay(reader->GetDelay());
  m_pLoader->Free();
  return result;
}
