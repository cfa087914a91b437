// CAnimGif: the reader of GIF files, still or animated. The whole file is
// kept in memory and decoded incrementally by a byte-driven state machine:
// each NextImage runs it from where the last one stopped until one more
// frame is complete, then delivers the whole logical screen, with every
// frame so far composited on it, as an 8-bit palette bitmap. The LZW
// decoder, the canvas, transparency, disposal and the looping extension are
// the reader's own.
//
// The file comes from outside: the canvas follows the screen when the first
// frame changes it or a later frame widens it, no write leaves the canvas
// or the frame's rectangle, unknown looping sub-blocks and short application
// blocks are passed over, and frames without size are refused.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/image/AnimImage.h"

class CAnimGif : public CAnimImage {
 public:
  // Results of the decoding step.
  static constexpr int kStepError = -10001;
  static constexpr int kStepNoMemory = -10003;
  static constexpr int kStepFrame = -10004;

  CAnimGif();
  ~CAnimGif() override;
  int Open(char* name) override;
  void Close() override;
  int GetWidth() override;
  int GetHeight() override;
  int GetDelay() override;
  int FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2, unsigned long mask3) override;
  int NextImage(CLomixBitmap** frame) override;
  void SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) override;

  // Opens bytes held in memory (as Open does with a file's).
  int OpenBytes(const uint8_t* bytes, size_t size);

  struct tDecoder;

 private:
  // Runs the machine over the file from the resume position.
  int ReadInfo(CLomixBitmap** frame);
  void Rewind();

  std::vector<uint8_t> m_file;
  bool m_started = false;
  size_t m_resume = 0;
  std::unique_ptr<tDecoder> m_decoder;
  tLiftThresholds m_th;
};
