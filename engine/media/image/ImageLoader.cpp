/*
 * Picks a reader by the ending of a name, opens it and wraps each frame the reader yields in a
 * bitmap that the loader owns. NextImage yields frames only after a successful Open, and a failed
 * Open leaves the loader empty. When frames are kept they gather in m_frames until the reader
 * reports its end; only from then on does opening the same name rewind instead of reading again.
 * The colour masks are shared by all loaders and handed to a reader during Open.
 */
#include "engine/media/image/ImageLoader.h"

#include <strings.h>

#include <cstdio>
#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/media/bitmap/LomixBitmap.h"
#include "engine/media/image/AnimBmp.h"
#include "engine/media/image/AnimGif.h"
#include "engine/media/image/AnimIcon.h"
#include "engine/media/image/AnimJPG.h"
#include "engine/media/image/AnimPNG.h"
#include "engine/media/image/AnimPmPlug.h"
#include "engine/media/image/AnimSGI.h"

namespace {

// The lines the loader's error texts name: no reader, and a reader that
// could not open the file.
constexpr int kLineNoReader = 206;
constexpr int kLineOpenFailed = 214;

unsigned long g_masks[3] = {0xFF, 0xFF, 0xFF};

// The name ends in ending, ignoring case; a name shorter than the ending
// does not.
bool EndsWith(const std::string& name, const char* ending) {
  const size_t n = std::char_traits<char>::length(ending);
  return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

// The reader's reason, when it gave one, follows the text with the file's
// name: a picture refused for its size, length or scans would otherwise be
// reported only as a file that could not be opened.
void OpenError(int line, const std::string& name = {}, const std::string& reason = {}) {
  char text[1024];
  const int n = std::snprintf(text, sizeof text, "File: %s Line:%4d ==> could not Open file.", "ImageLoader.cpp", line);
  // snprintf returns the length the whole text needed, so a value of sizeof text or more means the
  // text was cut; appending then would start outside the array.
  if (!reason.empty() && n > 0 && size_t(n) < sizeof text) {
    std::snprintf(text + n, sizeof text - size_t(n), " %s: %s", name.c_str(), reason.c_str());
  }
  SetLomixD3DError(LOMIX_ERR_LOAD_FAILED, text);
}

}  // namespace

CImageLoader::CImageLoader(int keepFrames) : m_keepFrames(keepFrames != 0) {}

CImageLoader::~CImageLoader() { Free(); }

void CImageLoader::SetDeviceColorMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  g_masks[0] = mask1;
  g_masks[1] = mask2;
  g_masks[2] = mask3;
}

unsigned long CImageLoader::DeviceColorMask(int channel) {
  return channel >= 0 && channel < 3 ? g_masks[channel] : 0;
}

std::unique_ptr<CAnimImage> CImageLoader::ReaderFor(const std::string& name) {
  if (EndsWith(name, "bmp")) return std::make_unique<CAnimBmp>();
  if (EndsWith(name, "gif")) return std::make_unique<CAnimGif>();
  if (EndsWith(name, "jpg")) return std::make_unique<CAnimJPG>();
  if (EndsWith(name, "png")) return std::make_unique<CAnimPNG>();
  // Matching looks at the last letters alone, so the order of these tests does not matter: "rgba"
  // does not end in "rgb".
  for (const char* ending : {"rgb", "rgba", "int", "inta", "sgi", "bw"}) {
    if (EndsWith(name, ending)) return std::make_unique<CAnimSGI>();
  }
  if (EndsWith(name, "ico")) return std::make_unique<CAnimIcon>();
  return std::make_unique<CAnimPmPlug>();
}

void CImageLoader::Free() {
  m_reader.reset();
  m_current.reset();
  m_frames.clear();
  m_name.clear();
  m_hasName = false;
  m_open = m_allKept = false;
  m_frameCount = 0;
  m_nextFrame = 0;
}

int CImageLoader::Open(const char* name) {
  // A kept sequence that was not read to its end fails the m_allKept test, so it is dropped and
  // read afresh.
  if (name && m_hasName && m_open && m_allKept && strcasecmp(m_name.c_str(), name) == 0) {
    m_nextFrame = 0;  // replay the kept frames
    return 0;
  }
  Free();
  if (!name) {
    g_LomixD3DErrorCode = LOMIX_ERR_LOAD_FAILED;
    return LOMIX_ERR_LOAD_FAILED;
  }
  if (name[0] == '<') {
    // Inline content leaves m_hasName false, so it is never replayed and a second Open builds a
    // new reader.
    m_reader = std::make_unique<CAnimPmPlug>();
  } else {
    m_name = name;
    m_hasName = true;
    m_reader = ReaderFor(m_name);
  }
  if (!m_reader) {
    OpenError(kLineNoReader);
    Free();
    return LOMIX_ERR_LOAD_FAILED;
  }
  std::string copy(name);
  if (!m_reader->Open(copy.data())) {
    // The reason has to be fetched before Free, which destroys the reader holding it.
    OpenError(kLineOpenFailed, copy, m_reader->Refusal());
    Free();
    return LOMIX_ERR_LOAD_FAILED;
  }
  m_reader->SetColorBitMasks(g_masks[0], g_masks[1], g_masks[2]);
  m_open = true;
  return 0;
}

CLomixBitmap* CImageLoader::NextImage() {
  if (!m_open) return nullptr;
  if (m_allKept) {
    if (m_nextFrame < m_frames.size()) return m_frames[m_nextFrame++].get();
    ++m_nextFrame;
    return nullptr;
  }
  // The frame handed out before dies here, ahead of the new one being made, so the caller's old
  // pointer is invalid even if this call returns null.
  if (!m_keepFrames) m_current.reset();
  auto frame = std::make_unique<CLomixBitmap>();
  CLomixBitmap* raw = frame.get();
  const int result = m_reader->NextImage(&raw);
  // An error does not set m_allKept, so a later Open of the same name reads the file again.
  if (result < 0) return nullptr;
  if (result == 0) {
    if (m_keepFrames) {
      m_allKept = true;
      m_frameCount = static_cast<unsigned short>(m_frames.size());
      // One past the end: after 3 frames this is 4, so further calls return null until Open sets
      // it back to 0.
      m_nextFrame = m_frames.size() + 1;
    }
    return nullptr;
  }
  if (m_keepFrames) {
    m_frames.push_back(std::move(frame));
    m_nextFrame = m_frames.size();
    return raw;
  }
  m_current = std::move(frame);
  return raw;
}
