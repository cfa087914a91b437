/*
 * Three independent helpers that share no state: one cuts a message into three lines, one blanks
 * out tabs, and one converts a bitmap into premultiplied top-down pixels. Each works only on its
 * arguments.
 */
#include "app/view/hud/HudText.h"

#include <algorithm>

#include "app/view/hud/HudBitmap.h"

// At most two separators are consumed: "a\r\nb\r\nc\r\nd" gives "a", "b" and "c\r\nd".
void SplitMessageLines(const std::string& text, std::string lines[3]) {
  static const std::string kSeparator = "\r\n";
  std::size_t at = 0;
  for (int i = 0; i < 2; ++i) {
    const std::size_t end = text.find(kSeparator, at);
    if (end == std::string::npos) {
      lines[i] = text.substr(std::min(at, text.size()));
      // The remaining lines are cleared because the caller's array may still hold an earlier
      // message.
      for (int k = i + 1; k < 3; ++k) lines[k].clear();
      return;
    }
    lines[i] = text.substr(at, end - at);
    at = end + kSeparator.size();
  }
  lines[2] = text.substr(at);
}

void ReplaceTabsHelper(std::string& text) { std::replace(text.begin(), text.end(), '\t', ' '); }

bool PrepareUnloadPicture(const unsigned char* data, std::size_t length, CUnloadPicture& out) {
  // Resetting first means a refusal also discards a picture that out held before.
  out = CUnloadPicture();
  if (!data || length < 36) return false;
  const std::uint64_t header = HudReadU32(data);
  const std::int32_t width = static_cast<std::int32_t>(HudReadU32(data + 4));
  const std::int32_t height = static_cast<std::int32_t>(HudReadU32(data + 8));
  const int bits = data[14] | (data[15] << 8);
  const std::uint32_t colours = HudReadU32(data + 32);
  if (header < 36 || colours != 0 || (bits != 24 && bits != 32) || width < 1 || height < 1) return false;
  const std::uint64_t bpp = std::uint64_t(bits) / 8;
  const std::uint64_t stride = (bpp * std::uint64_t(width) + 3) & ~std::uint64_t(3);
  if (header > length) return false;
  const std::uint64_t room = length - header;
  // Dividing avoids forming stride times height before it is known to fit.
  if (stride > room || std::uint64_t(height) > room / stride) return false;
  out.width = width;
  out.height = height;
  out.pixels.resize(std::size_t(width) * std::size_t(height) * 4);
  for (std::int32_t y = 0; y < height; ++y) {
    // Output row 0 is the top one, which is the last row stored.
    const unsigned char* row = data + header + std::size_t(height - 1 - y) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      // The pixel's last three bytes: blue, green, red for 24 bits.
      const unsigned char* s = row + std::size_t(x) * bpp + (bpp - 3);
      const unsigned p = s[0], q = s[1], r = s[2];
      // Grey 200 gets alpha 100 and channels of 200 * 100 / 256 = 78; black gets alpha 0 and
      // vanishes. In a coloured pixel, a channel of 200 becomes 199.
      const unsigned a = (p == q && q == r) ? std::min(r, 100u) : 255u;
      std::uint8_t* d = &out.pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
      // The channel order is reversed here: the third source byte is written first.
      d[0] = static_cast<std::uint8_t>(r * a / 256);
      d[1] = static_cast<std::uint8_t>(q * a / 256);
      d[2] = static_cast<std::uint8_t>(p * a / 256);
      d[3] = static_cast<std::uint8_t>(a);
    }
  }
  return true;
}
