// CImageLoader: reads a picture through the frame reader its name's ending
// chooses and hands it out frame by frame as engine bitmaps: one frame for
// still pictures, many for an animated GIF. A loader either discards each
// frame at the next call (the caller copies what it needs) or keeps every
// frame and replays them on a second Open of the same name without reading
// the file again. Names of unknown kinds and inline content ('<' first) get
// the placeholder checkerboard.
//
// The near-black lift of the readers follows the device's three colour
// masks, which the render layer hands in at start-up (SetDeviceColorMasks);
// until then the masks of a 32-bit device hold.
//
// Threads: the browser's thread only.
#pragma once

#include "engine/core/lomix/LomixResultCodes.h"

#include <memory>
#include <string>
#include <vector>

class CAnimImage;
class CLomixBitmap;

class CImageLoader {
 public:
  explicit CImageLoader(int keepFrames);
  ~CImageLoader();
  CImageLoader(const CImageLoader&) = delete;
  CImageLoader& operator=(const CImageLoader&) = delete;

  // 0 when the picture is open, LOMIX_ERR_LOAD_FAILED otherwise (with the
  // engine's last error code set, and its text naming the loader's line
  // when a reader could not open the file).
  int Open(const char* name);
  // The next frame, or null when there is none (or nothing is open).
  CLomixBitmap* NextImage();
  // Releases the reader, the name and every frame; the loader can open
  // another file.
  void Free();
  void DestroyImageLoader() { Free(); }

  // The reader in use (for its delay and size), or null.
  CAnimImage* Reader() const { return m_reader.get(); }

  // The device's colour masks for the near-black lift (0x1F each on a 16-bit
  // device, 0xFF each otherwise).
  static void SetDeviceColorMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3);
  // The device's mask of channel 0, 1 or 2 (0 for another channel).
  static unsigned long DeviceColorMask(int channel);
  // For tests: the masks of a 32-bit device.
  static void ResetDeviceColorMasks() { SetDeviceColorMasks(0xFF, 0xFF, 0xFF); }

 private:
  // The reader for a name, by its ending; the placeholder for other names.
  static std::unique_ptr<CAnimImage> ReaderFor(const std::string& name);

  std::vector<std::unique_ptr<CLomixBitmap>> m_frames;  // kept frames
  std::unique_ptr<CAnimImage> m_reader;
  std::unique_ptr<CLomixBitmap> m_current;  // the frame last handed out (discard mode)
  std::string m_name;
  bool m_hasName = false;
  bool m_open = false;
  bool m_allKept = false;
  bool m_keepFrames;
  unsigned short m_frameCount = 0;
  size_t m_nextFrame = 0;
};
