/*
 * Builds small picture files in memory, saves them in a test's folder and fills a label's text
 * record. The PNG, GIF and junk writers pass their bytes through Write, while the border grid
 * saves itself. FolderOf and NameOf split a returned path again.
 */
#include "tests/engine/api/labels/LabelFiles.h"

#include "tests/engine/media/image/ImageFixtures.h"
#include "tests/engine/models/types/BorderPictures.h"
#include "tests/support/image/PngImage.h"

namespace labeltest {

namespace {
std::string Write(const orvtest::TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = dir.file(name);
  orvtest::WriteFile(path, std::string(bytes.begin(), bytes.end()));
  return path;
}
}  // namespace

std::string WriteQuadrantPng(const orvtest::TempDir& dir, const std::string& name) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < kQuadrantSide; ++y)
    for (int x = 0; x < kQuadrantSide; ++x) {
      // Row half picks 0 or 2, column half adds 0 or 1: x 40, y 10 gives index 1, top right.
      const Rgba c = kQuadrants[(y >= kQuadrantSide / 2 ? 2 : 0) + (x >= kQuadrantSide / 2 ? 1 : 0)];
      rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
  return Write(dir, name, orvtest::EncodeRgbaPng(kQuadrantSide, kQuadrantSide, rgba));
}

std::string WriteGif(const orvtest::TempDir& dir, const std::string& name, int width, int height) {
  std::vector<imagetest::GifFrame> frames(1);
  frames[0].width = width, frames[0].height = height;
  // Every pixel takes palette entry 1, the 250, 0, 0 triple.
  frames[0].indices.assign(size_t(width) * size_t(height), 1);
  return Write(dir, name, imagetest::EncodeGif(width, height, {0, 0, 0, 250, 0, 0}, frames, false));
}

std::string WriteJunk(const orvtest::TempDir& dir, const std::string& name) {
  const std::string text = "these bytes are no picture at all";
  return Write(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string WriteBorder(const orvtest::TempDir& dir, const std::string& name) {
  return orvtest::MakeBorderGrid({{}, {}, {}}).WritePng(dir, name);
}

// The record keeps the pointer, so the text buffer must outlive its use; fields not set here stay
// as they were.
void BlueText(_LomixLabel* record, char* text) {
  record->text = text;
  record->textRed = record->textGreen = record->textBlue = 1;
  record->backRed = record->backGreen = 0;
  record->backBlue = 1;
  record->backOpacity = 1;
}

// Without a '/', npos + 1 wraps to 0: the folder is empty and NameOf returns the whole path.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace labeltest
