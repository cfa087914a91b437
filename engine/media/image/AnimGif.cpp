/*
 * Decodes a GIF held in memory one frame per call, as a state machine that can stop and go on. The
 * states in ReadInfo use the block just gathered, then call Gather to name the next byte count and
 * the state that takes it. Image data runs through Decode, Put and OutputRow onto a canvas that
 * lives on between frames, since a frame may cover only part of the screen. At a frame's end
 * canvas and palette go to the caller's bitmap and m_resume keeps the position. OpenBytes must
 * precede FirstImage and NextImage; Rewind starts over on the same bytes.
 */
#include "engine/media/image/AnimGif.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

#include "engine/media/bitmap/LomixBitmap.h"

namespace {

constexpr int kTableSize = 4097;
constexpr int kMaxCodeBits = 12;
constexpr int kMinDelay = 10;

// The machine's states.
enum tState {
  kGather = 0,
  kStart = 1,
  kSignature = 2,
  kVersion = 3,
  kScreen = 4,
  kGlobalTable = 5,
  kIntroducer = 6,
  kImage = 7,
  kLocalTable = 8,
  kLzwStart = 10,
  kData = 11,
  kDataLength = 12,
  kExtension = 13,
  kControl = 14,
  kSubBlockLength = 15,
  kSubBlock = 16,
  kTrailer = 17,
  kNoMemory = 18,
  kError = 19,
  kCommentLength = 20,
  kApplication = 21,
  kLoopLength = 22,
  kLoop = 23,
  kComment = 24,
  kSkipped = 26,
};

uint16_t GifLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// All decoding state that must survive between two frames. Rewind replaces it whole, so nothing of
// an earlier run carries over.
struct CAnimGif::tDecoder {
  int state = kStart;
  uint64_t gather = 0;  // bytes to gather
  int next = 0;         // the state that consumes them
  const uint8_t* block = nullptr;
  uint64_t blockSize = 0;

  // LZW.
  std::vector<uint8_t> stack, suffix;
  // A code's string is the string of its prefix followed by its suffix byte; codes below clear are
  // single bytes.
  std::vector<uint16_t> prefix;
  int stackPos = 0;
  int minCodeSize = 0, codeSize = 0, codeMask = 0, clear = 0, nextFree = 0, previous = -1;
  int firstChar = 0;
  int bits = 0;
  uint32_t accumulator = 0;

  // Output.
  int pass = 0, rowsLeft = 0, row = 0;
  std::vector<uint8_t> rowBuffer;
  size_t write = 0;

  // Frame.
  int x = 0, y = 0, height = 0, width = 0;
  int prevX = 0, prevY = 0, prevHeight = 0, prevWidth = 0;
  bool interlaced = false;
  int transparent = 0, transparentInEffect = 0;
  // transparency says the index is in effect; declared says a control block has set it since the
  // last image, and without that kImage drops it.
  bool transparency = false, declared = false, controlSeen = false, local = false;
  int disposal = 0, prevDisposal = 0;
  int localEntries = 0;
  int delay = 0;

  // Screen.
  int background = 0, version = 0, screenWidth = 0, stride = 0, screenHeight = 0;
  bool global = false;
  int globalEntries = 0;
  int lastTableEntries = 0;  // entries of the colour table read last
  int frames = 0;

  uint8_t palette[CLomixBitmap::kPaletteBytes] = {};
  std::vector<uint8_t> canvas;

  // Only records the request: the bytes are taken when ReadInfo's loop next reaches kGather. n may
  // be 0, which gives an empty block.
  void Gather(uint64_t n, int then) {
    state = kGather;
    gather = n;
    next = then;
  }

  // Re-makes the canvas for the screen's size, keeping what it showed. New
  // pixels start at the transparent index: a canvas left as allocated would
  // show whatever the memory held where a grown screen has no frame yet.
  bool MakeCanvas(int newWidth, int newHeight) {
    if (newWidth <= 0 || newHeight <= 0) return true;  // nothing to hold yet
    if (int64_t(newWidth) * newHeight > kMaxImagePixels) return false;
    // Rounds up to a multiple of 4, which the surface's pitch must match at the frame's end: 5
    // gives (4 | 3) + 1 = 8, and 8 stays 8.
    const int newStride = ((newWidth - 1) | 3) + 1;
    std::vector<uint8_t> made(size_t(newStride) * size_t(newHeight), uint8_t(transparentInEffect));
    const int keepRows = std::min(screenHeight, newHeight), keepBytes = std::min(stride, newStride);
    for (int r = 0; r < keepRows && !canvas.empty(); ++r) {
      std::memcpy(&made[size_t(r) * size_t(newStride)], &canvas[size_t(r) * size_t(stride)], size_t(keepBytes));
    }
    canvas.swap(made);
    stride = newStride;
    screenWidth = newWidth;
    screenHeight = newHeight;
    return true;
  }

  // Fills a rectangle of the canvas with the transparent index in effect,
  // clipped at the screen's right and bottom edges.
  void Fill(int fx, int fy, int fw, int fh) {
    const int right = std::min(fx + fw, screenWidth), bottom = std::min(fy + fh, screenHeight);
    for (int r = std::max(fy, 0); r < bottom; ++r) {
      if (right > fx) std::memset(&canvas[size_t(r) * size_t(stride) + size_t(fx)], transparentInEffect, size_t(right - fx));
    }
  }

  // Draws the finished row clipped to the screen, then picks the next row. With x = 90, width = 20
  // and a screen of 100, count is 10. The row advances even when nothing is drawn.
  void OutputRow() {
    const int canvasRow = y + row;
    int count = width;
    if (x + width > screenWidth) count = screenWidth - x;
    if (row < height && canvasRow < screenHeight && count > 0) {
      uint8_t* out = &canvas[size_t(canvasRow) * size_t(stride) + size_t(x)];
      // In the first frame transparent pixels are written too; in later ones they leave the
      // earlier frames showing through.
      const bool skip = frames > 0 && transparency;
      for (int j = 0; j < count; ++j) {
        const uint8_t v = rowBuffer[size_t(j)];
        if (!(skip && v == transparentInEffect)) out[j] = v;
      }
    }
    if (!interlaced) {
      ++row;
      return;
    }
    // Indexed by pass; interlaced frames use 1 to 4. For height 5 the rows come as 0, 4, 2, 1, 3.
    static constexpr int kStep[5] = {1, 8, 8, 4, 2};
    static constexpr int kRestart[5] = {0, 0, 4, 2, 1};
    row += kStep[pass];
    // A loop, since a low frame can have passes with no row: at height 3, pass 2 would start at
    // row 4, so pass 3 follows at once.
    while (row >= height && pass >= 1 && pass < 4) {
      ++pass;
      row = kRestart[pass];
    }
  }

  // One byte of pixels into the row; false once the frame's rows are done.
  bool Put(uint8_t v) {
    if (rowsLeft <= 0) return false;
    rowBuffer[write++] = v;
    if (write == size_t(width)) {
      OutputRow();
      write = 0;
      if (--rowsLeft == 0) return false;
    }
    return true;
  }

  // With minCodeSize 8 and clear 256 this gives 9-bit codes, mask 511 and first free slot 258, as
  // 257 is the end code. Old table slots need no wiping: codes beyond nextFree are refused, and
  // nextFree itself is handled apart.
  void ResetCodes() {
    codeSize = minCodeSize + 1;
    codeMask = (1 << codeSize) - 1;
    nextFree = clear + 2;
    previous = -1;
  }

  // One data sub-block; false on a corrupt code stream.
  bool Decode(const uint8_t* data, uint64_t size) {
    if (rowsLeft <= 0) return true;  // codes after the frame's last row are dropped
    for (uint64_t i = 0; i < size; ++i) {
      // Codes are packed low bits first and may straddle bytes and sub-blocks, so accumulator and
      // bits are kept between calls. With 9-bit codes the second byte completes the first code and
      // leaves 7 bits.
      accumulator |= uint32_t(data[i]) << bits;
      bits += 8;
      while (bits >= codeSize) {
        int code = int(accumulator & uint32_t(codeMask));
        accumulator >>= codeSize;
        bits -= codeSize;
        if (code == clear) {
          ResetCodes();
          continue;
        }
        // The end code stops the sub-block; what follows it goes on from
        // here, not from the state the sub-block began with, which would
        // write this sub-block's rows a second time.
        if (code == clear + 1) return true;
        if (previous < 0) {
          // A first code past the clear code names no string yet: its table
          // slot holds whatever an earlier frame left there.
          if (code > clear) return false;
          previous = code;
          firstChar = suffix[size_t(code)];
          if (!Put(uint8_t(firstChar))) return true;
          continue;
        }
        if (code > nextFree) return false;
        const int current = code;
        stackPos = 0;
        // The code names the entry about to be made: the previous string plus its own first byte.
        // After code 97, code 258 with nextFree at 258 gives 97, 97.
        if (code == nextFree) {
          stack[size_t(stackPos++)] = uint8_t(firstChar);
          code = previous;
        }
        // Walks from the last byte back to a single-byte code, so the string lands on the stack in
        // reverse and is popped the right way round below. The bound and the self-reference test
        // stop a chain that would not end.
        while (code > clear) {
          if (stackPos >= kTableSize - 1 || prefix[size_t(code)] == code) return false;
          stack[size_t(stackPos++)] = suffix[size_t(code)];
          code = prefix[size_t(code)];
        }
        firstChar = suffix[size_t(code)];
        stack[size_t(stackPos++)] = uint8_t(firstChar);
        if (nextFree >= kTableSize) return false;
        // The new entry is the previous string plus the first byte of the current one, so it can
        // be stored only once firstChar is known.
        prefix[size_t(nextFree)] = uint16_t(previous);
        suffix[size_t(nextFree)] = uint8_t(firstChar);
        if (++nextFree >= kTableSize) return false;
        // With nextFree at 512 and mask 511 the test hits: codes become 10 bits and the mask 1023.
        // The limit of 4096 keeps codes at 12 bits.
        if (nextFree < 4096 && (nextFree & codeMask) == 0) {
          ++codeSize;
          codeMask += nextFree;
        }
        previous = current;
        while (stackPos > 0) {
          if (!Put(stack[size_t(--stackPos)])) return true;
        }
      }
    }
    return true;
  }
};

CAnimGif::CAnimGif() = default;
CAnimGif::~CAnimGif() { Close(); }

int CAnimGif::Open(char* name) {
  Close();
  std::vector<uint8_t> bytes;
  m_refusal.clear();
  if (!ReadWholeFile(name, &bytes, &m_refusal)) {
    // An empty regular file opens too; it gives no frame.
    struct stat st;
    if (!m_refusal.empty() || !name || ::stat(name, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) return 0;
  }
  return OpenBytes(bytes.data(), bytes.size());
}

// Copies the bytes, so the caller's buffer may go afterwards; it must not lie in m_file, which
// Close empties first. Success does not mean a GIF: the signature is looked at when the first
// frame is asked for, and until then GetWidth and GetHeight give 0.
int CAnimGif::OpenBytes(const uint8_t* bytes, size_t size) {
  Close();
  if (!bytes && size) return 0;
  // The screen's size is known from the header: a screen too large to hold
  // is refused here, before its canvas is made.
  constexpr size_t kScreenEnd = 10;
  if (size >= kScreenEnd) {
    const int64_t width = bytes[6] | bytes[7] << 8, height = bytes[8] | bytes[9] << 8;
    if (width > 0 && height > 0) {
      m_refusal = PictureSizeRefusal(width, height);
      if (!m_refusal.empty()) return 0;
    }
  }
  if (size) m_file.assign(bytes, bytes + size);  // an empty file opens and gives no frame
  m_decoder = std::make_unique<tDecoder>();
  // Makes NextImage rewind first, so it works without a FirstImage call.
  m_started = false;
  m_resume = 0;
  return 1;
}

void CAnimGif::Close() {
  m_file.clear();
  m_file.shrink_to_fit();
  m_decoder.reset();
  m_started = false;
  m_resume = 0;
}

int CAnimGif::GetWidth() { return m_decoder ? m_decoder->screenWidth : -1; }
int CAnimGif::GetHeight() { return m_decoder ? m_decoder->screenHeight : -1; }
int CAnimGif::GetDelay() { return m_decoder ? m_decoder->delay : 100; }

void CAnimGif::SetColorBitMasks(unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  m_th = LiftThresholds(mask1, mask2, mask3, 256, true);
}

void CAnimGif::Rewind() {
  m_decoder = std::make_unique<tDecoder>();
  m_resume = 0;
  m_started = true;
}

// The thresholds from the masks stay in force for later NextImage calls, and are set even with no
// file open.
int CAnimGif::FirstImage(CLomixBitmap** frame, unsigned long mask1, unsigned long mask2, unsigned long mask3) {
  SetColorBitMasks(mask1, mask2, mask3);
  if (!m_decoder) return 0;
  Rewind();
  return NextImage(frame);
}

int CAnimGif::NextImage(CLomixBitmap** frame) {
  if (!m_decoder) return 0;
  if (!m_started) Rewind();
  const int result = ReadInfo(frame);
  if (result == kStepNoMemory) return -1;
  return result == kStepFrame ? 1 : 0;
}

// Runs the machine until a frame is complete, the file ends or a state fails. The position is
// written back to m_resume only at a frame's end.
int CAnimGif::ReadInfo(CLomixBitmap** frame) {
  tDecoder* d = m_decoder.get();
  if (!d) return kStepError;
  const uint64_t size = m_file.size();
  uint64_t pos = m_resume;
  for (;;) {
    switch (d->state) {
      case kGather:
        // After a skip block gather can be close to 2^32; in 64 bits the sum cannot wrap.
        if (pos + d->gather > size) {
          d->state = kTrailer;  // the file ends inside a block: nothing more
          return 0;
        }
        d->block = m_file.data() + pos;
        d->blockSize = d->gather;
        pos += d->gather;
        d->state = d->next;
        break;
      case kStart:
        d->Gather(3, kSignature);
        break;
      case kSignature:
        if (std::memcmp(d->block, "GIF", 3) != 0) {
          d->state = kError;
          break;
        }
        d->Gather(3, kVersion);
        break;
      case kVersion:
        if (std::memcmp(d->block, "89a", 3) == 0) {
          d->version = 89;
        } else if (std::memcmp(d->block, "87a", 3) == 0) {
          d->version = 87;
        } else {
          d->state = kError;
          break;
        }
        d->Gather(7, kScreen);
        break;
      case kScreen: {
        const uint8_t* b = d->block;
        d->canvas.clear();
        d->stride = d->screenWidth = d->screenHeight = 0;
        if (!d->MakeCanvas(GifLe16(b), GifLe16(b + 2))) {
          d->state = kNoMemory;  // a canvas that cannot be made
          break;
        }
        d->background = b[5];
        d->global = b[4] & 0x80;
        // The low three bits give the table size: 0 means 2 entries, 7 means 256.
        d->globalEntries = d->global ? 2 << (b[4] & 7) : 0;
        d->lastTableEntries = d->globalEntries;
        if (d->global) {
          d->Gather(3 * uint64_t(d->globalEntries), kGlobalTable);
        } else {
          d->Gather(1, kIntroducer);
        }
        break;
      }
      case kGlobalTable:
      case kLocalTable: {
        const int entries = int(d->blockSize / 3);
        for (int i = 0; i < entries; ++i) {
          d->palette[4 * i] = d->block[3 * i + 2];
          d->palette[4 * i + 1] = d->block[3 * i + 1];
          d->palette[4 * i + 2] = d->block[3 * i];
        }
        d->Gather(1, d->state == kGlobalTable ? kIntroducer : kLzwStart);
        break;
      }
      case kIntroducer:
        switch (d->block[0]) {
          case ';':
            d->state = kTrailer;
            break;
          case '!':
            d->Gather(2, kExtension);
            break;
          case ',':
            d->Gather(9, kImage);
            break;
          default:
            d->state = kError;
        }
        break;
      case kImage: {
        const uint8_t* b = d->block;
        d->x = GifLe16(b);
        d->y = GifLe16(b + 2);
        d->width = GifLe16(b + 4);
        d->height = GifLe16(b + 6);
        int screenWidth = d->screenWidth, screenHeight = d->screenHeight;
        // The first frame may set the screen: a larger one, or any in an 87a file, makes the
        // canvas its own size and sits at (0, 0). An 87a screen of 640 x 480 with a 320 x 200
        // frame becomes 320 x 200.
        if (d->frames == 0 && (d->height > screenHeight || d->width > screenWidth || d->version == 87)) {
          screenWidth = d->width;
          screenHeight = d->height;
          d->x = d->y = 0;
        }
        if (d->width == 0) d->width = screenWidth;
        if (d->height == 0) d->height = screenHeight;
        if (d->width <= 0 || d->height <= 0) {  // nothing to draw into
          d->state = kError;
          break;
        }
        // Later frames grow the canvas only when wider; one that is merely taller is clipped in
        // OutputRow.
        if (d->width > screenWidth) {
          screenWidth = d->width;
          screenHeight = std::max(screenHeight, d->height);
        }
        if ((screenWidth != d->screenWidth || screenHeight != d->screenHeight) &&
            !d->MakeCanvas(screenWidth, screenHeight)) {
          d->state = kNoMemory;  // a canvas that cannot be made
          break;
        }
        if (d->rowBuffer.size() < size_t(std::max(d->width, d->screenWidth))) {
          d->rowBuffer.assign(size_t(std::max(d->width, d->screenWidth)), 0);
        }
        if (d->transparency && !d->declared) d->transparency = false;
        d->interlaced = b[8] & 0x40;
        d->pass = d->interlaced ? 1 : 0;
        // Disposal of the previous frame.
        if (d->frames == 0) {
          // The canvas may have been made before the control block was read and then holds index
          // 0, so it is refilled with the transparent index unless the frame covers it all without
          // one.
          if (!(d->width == d->screenWidth && d->height == d->screenHeight && !d->declared)) {
            d->Fill(0, 0, d->screenWidth, d->screenHeight);
          }
        } else if (d->prevDisposal == 2) {
          // Disposal 2 clears the last frame's rectangle before this one is drawn; other values
          // leave the canvas alone. This must come before the prev fields take this frame's
          // values.
          d->Fill(d->prevX, d->prevY, d->prevWidth, d->prevHeight);
        }
        d->prevDisposal = d->disposal;
        d->prevX = d->x, d->prevY = d->y, d->prevWidth = d->width, d->prevHeight = d->height;
        d->row = 0;
        d->rowsLeft = d->height;
        d->write = 0;
        d->controlSeen = d->declared = false;
        d->local = b[8] & 0x80;
        if (d->local) {
          d->localEntries = 2 << (b[8] & 7);
          d->lastTableEntries = d->localEntries;
          d->Gather(3 * uint64_t(d->localEntries), kLocalTable);
        } else {
          d->Gather(1, kLzwStart);
        }
        break;
      }
      case kLzwStart: {
        if (!d->local && !d->global) {  // no colour table at all
          d->state = kError;
          return kStepError;
        }
        // The clear and end codes and at least one new entry must fit below
        // the largest code, so the table never grows past its last slot.
        const int m = d->block[0];
        if (m >= kMaxCodeBits) {
          d->state = kError;
          break;
        }
        d->minCodeSize = m;
        d->clear = 1 << m;
        d->ResetCodes();
        d->bits = 0;
        d->accumulator = 0;
        if (d->prefix.empty()) {
          d->prefix.assign(kTableSize, 0);
          d->suffix.assign(kTableSize, 0);
          d->stack.assign(kTableSize, 0);
        }
        // Reloaded for each frame: one with a small code size stores strings in slots that a
        // larger code size needs as single bytes, such as slot 6 after minCodeSize 2.
        for (int i = 0; i < d->clear && i < kTableSize; ++i) d->suffix[size_t(i)] = uint8_t(i);
        d->stackPos = 0;
        d->Gather(1, kDataLength);
        break;
      }
      case kData:
        if (!d->Decode(d->block, d->blockSize)) {
          d->state = kError;
          break;
        }
        d->Gather(1, kDataLength);
        break;
      case kDataLength: {
        if (d->block[0] != 0) {
          d->Gather(d->block[0], kData);
          break;
        }
        // End of the frame.
        ++d->frames;
        if (d->delay < kMinDelay) d->delay = kMinDelay;
        for (int i = 0; i < d->lastTableEntries && i < 256; ++i) {
          if (d->transparency && i == d->transparentInEffect) continue;
          uint8_t* e = &d->palette[4 * i];
          // Raises near-black colours just over the thresholds, so that black is left to the
          // transparent entry, which is set below. Thresholds of 7 would turn (3, 5, 0) into (8,
          // 8, 8); a single byte above its threshold keeps the colour as it is. t runs red first,
          // the entry blue first.
          if (e[0] <= m_th.t[2] && e[1] <= m_th.t[1] && e[2] <= m_th.t[0]) {
            e[0] = uint8_t(m_th.t[2] + 1);
            e[1] = uint8_t(m_th.t[1] + 1);
            e[2] = uint8_t(m_th.t[0] + 1);
          }
        }
        if (d->transparency) std::memset(&d->palette[4 * (d->transparentInEffect & 255)], 0, 3);
        // The position and the next gather are set before the bitmap is tested, so after a failure
        // below the next call still goes on behind this frame.
        m_resume = pos;
        d->Gather(1, kIntroducer);
        if (!frame || !*frame) return kStepNoMemory;
        CLomixBitmap* bitmap = *frame;
        bitmap->SetPalette(d->palette, CLomixBitmap::kPaletteBytes);
        bitmap->m_width = d->screenWidth;
        bitmap->m_height = d->screenHeight;
        bitmap->m_bpp = 8;
        bitmap->m_pitch = 0;
        // The canvas is handed over in one piece, so the surface's row length has to equal the
        // canvas stride, or the rows would be skewed.
        if (!bitmap->CreateSurface() || bitmap->m_pitch != d->stride) return kStepNoMemory;
        bitmap->SetBuffer(d->canvas.data());
        return kStepFrame;
      }
      case kExtension: {
        const uint8_t label = d->block[0], first = d->block[1];
        // The two bytes gathered are the label and the first sub-block's length. Labels not listed
        // go to kSubBlock and are passed over to their end.
        const int next = label == 0xF9 ? kControl : label == 0xFE ? kComment : label == 0xFF ? kApplication : kSubBlock;
        if (first == 0) {
          d->Gather(1, kIntroducer);
        } else {
          d->Gather(first, next);
        }
        break;
      }
      case kControl: {
        const uint8_t* b = d->block;
        // A control block shorter than its 4 bytes is read as far as it
        // goes, not past it.
        uint8_t c[4] = {};
        std::memcpy(c, b, size_t(std::min<uint64_t>(4, d->blockSize)));
        if (c[0] & 1) {
          d->transparent = d->transparentInEffect = c[3];
          d->transparency = d->declared = true;
        }
        d->controlSeen = true;
        // Bits 2 to 4: a flag byte of 9 declares a transparent index and gives disposal 2.
        d->disposal = (c[0] >> 2) & 7;
        d->delay = GifLe16(c + 1);
        d->Gather(1, kSubBlockLength);
        break;
      }
      case kSubBlockLength:
        if (d->block[0] == 0) {
          d->Gather(1, kIntroducer);
        } else {
          d->Gather(d->block[0], kSubBlock);
        }
        break;
      // Alternates with kSubBlockLength until a zero length, passing over data this reader does
      // not use.
      case kSubBlock:
        d->Gather(1, kSubBlockLength);
        break;
      case kApplication: {
        const bool looping = d->blockSize >= 11 && (std::memcmp(d->block, "NETSCAPE2.0", 11) == 0 ||
                                                    std::memcmp(d->block, "ANIMEXTS1.0", 11) == 0);
        d->Gather(1, looping ? kLoopLength : kSubBlockLength);
        break;
      }
      case kLoopLength:
        if (d->block[0] == 0) {
          d->Gather(1, kIntroducer);
        } else {
          d->Gather(d->block[0], kLoop);
        }
        break;
      case kLoop: {
        const int kind = d->block[0] & 7;
        // Kind 2 carries a 32-bit count, low byte first, of bytes to pass over: 2, 0, 1, 0, 0
        // skips 256. A count beyond the file's end leads to kTrailer.
        if (kind == 2 && d->blockSize >= 5) {
          const uint32_t skip = uint32_t(d->block[1]) | uint32_t(d->block[2]) << 8 | uint32_t(d->block[3]) << 16 |
                                uint32_t(d->block[4]) << 24;
          d->Gather(skip, kSkipped);
        } else {
          d->Gather(1, kLoopLength);  // the loop count, or a kind this reader does not know
        }
        break;
      }
      case kSkipped:
        d->Gather(1, kLoopLength);
        break;
      case kCommentLength:
        if (d->block[0] == 0) {
          d->Gather(1, kIntroducer);
        } else {
          d->Gather(d->block[0], kComment);
        }
        break;
      case kComment:
        d->Gather(1, kCommentLength);
        break;
      // The state stays here, so later calls also give 0 until Rewind.
      case kTrailer:
        return 0;
      case kNoMemory:
        return kStepNoMemory;
      default:
        return kStepError;
    }
  }
}
