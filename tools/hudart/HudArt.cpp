#include "tools/hudart/HudArt.h"

#include <cmath>
#include <fstream>

#include "engine/media/image/WritePng.h"

namespace {

using namespace HudArtGeometry;
namespace C = HudArtColour;

// Whether the centre of pixel (x, y) lies in the triangle (three corners,
// x and y pairs), its edges included.
bool InTriangle(const double* p, int x, int y) {
  const double px = x + 0.5, py = y + 0.5;
  bool neg = false, pos = false;
  for (int i = 0; i < 3; ++i) {
    const double* a = p + 2 * i;
    const double* b = p + 2 * ((i + 1) % 3);
    const double c = (b[0] - a[0]) * (py - a[1]) - (b[1] - a[1]) * (px - a[0]);
    neg |= c < 0, pos |= c > 0;
  }
  return !(neg && pos);
}

// A canvas of RGBA pixels with flat fills.
struct Canvas {
  int w, h;
  std::vector<std::uint8_t> px;
  Canvas(int width, int height) : w(width), h(height), px(std::size_t(width) * height * 4, 0) {}
  void Put(int x, int y, std::uint32_t rgb, std::uint8_t a = 255) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
    p[0] = std::uint8_t(rgb >> 16), p[1] = std::uint8_t(rgb >> 8), p[2] = std::uint8_t(rgb), p[3] = a;
  }
  // Every pixel whose centre lies r0 <= distance < r1 from (cx, cy).
  void Ring(double cx, double cy, double r0, double r1, std::uint32_t rgb, std::uint8_t a = 255) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        if (d >= r0 && d < r1) Put(x, y, rgb, a);
      }
  }
  void Rect(int x0, int y0, int x1, int y1, std::uint32_t rgb, std::uint8_t a = 255) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Put(x, y, rgb, a);
  }
  // A triangle by its corners (pixel centres inside it).
  void Triangle(const double* p, std::uint32_t rgb) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (InTriangle(p, x, y)) Put(x, y, rgb);
  }
};

CHudArtPicture Picture(unsigned id, const Canvas& c) { return CHudArtPicture{id, c.w, c.h, c.px}; }

// The four arrows of the joystick base (51 x 51, centre (25, 25)): up,
// left, down, right, each a triangle 10 to 22 pixels from the centre.
void Arrows(Canvas& c, std::uint32_t rgb) {
  const double up[6] = {25.5, 3, 18.5, 13, 32.5, 13};
  const double down[6] = {25.5, 48, 18.5, 38, 32.5, 38};
  const double left[6] = {3, 25.5, 13, 18.5, 13, 32.5};
  const double right[6] = {48, 25.5, 38, 18.5, 38, 32.5};
  for (const double* t : {up, left, down, right}) c.Triangle(t, rgb);
}

Canvas JoystickBase(std::uint32_t arrows) {
  Canvas c(51, 51);
  c.Ring(25.5, 25.5, 0, 24, C::kJoyBase);
  Arrows(c, arrows);
  return c;
}

Canvas PitchLever() {
  Canvas c(14, 12);
  c.Rect(0, 3, 14, 9, C::kLever);
  c.Ring(6, 6, 0, 5.5, C::kLever);
  return c;
}

Canvas PitchScale() {
  // A quarter arc about the lever's pivot, (11, 49.5) in the scale.
  Canvas c(20, 52);
  c.Ring(11, 49.5, 9, 11, C::kPitchScale);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (x + 0.5 > 11 || y + 0.5 > 49.5) c.Put(x, y, 0, 0);
  return c;
}

std::vector<std::uint8_t> Dib(int w, int h, int bits, const std::vector<std::uint8_t>& rowsTopFirst, bool palette) {
  const int bpp = bits / 8;
  const int stride = (w * bpp + 3) / 4 * 4;
  const int colours = palette ? 256 : 0;
  std::vector<std::uint8_t> out(40 + 4 * colours + std::size_t(stride) * h, 0);
  auto u32 = [&](std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out[at + k] = std::uint8_t(v >> (8 * k));
  };
  u32(0, 40), u32(4, std::uint32_t(w)), u32(8, std::uint32_t(h));
  out[12] = 1, out[14] = std::uint8_t(bits);
  u32(20, std::uint32_t(stride * h));
  u32(32, std::uint32_t(colours));
  for (int i = 0; i < colours; ++i) u32(40 + 4 * i, std::uint32_t(i) * 0x010101u);
  const std::size_t pixels = 40 + 4 * std::size_t(colours);
  for (int y = 0; y < h; ++y)  // rows bottom-up
    for (int x = 0; x < w * bpp; ++x)
      out[pixels + std::size_t(h - 1 - y) * stride + x] = rowsTopFirst[std::size_t(y) * w * bpp + x];
  return out;
}

// An 8-bit mask of w x h from a value function.
template <typename F> std::vector<std::uint8_t> Mask(int w, int h, F value) {
  std::vector<std::uint8_t> rows(std::size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[std::size_t(y) * w + x] = value(x, y);
  return Dib(w, h, 8, rows, true);
}

}  // namespace

std::vector<CHudArtPicture> MakeHudPictures() {
  std::vector<CHudArtPicture> out;
  {  // 7155 dimmer knob: 9 x 9, its centre 45 pixels right of its pivot.
    Canvas c(9, 9);
    c.Ring(4.5, 4.5, 0, 4.5, C::kDimmer);
    out.push_back(Picture(7155, c));
  }
  {  // 7156 elevation knob.
    Canvas c(9, 9);
    c.Ring(4.5, 4.5, 0, 4.5, C::kKnob);
    out.push_back(Picture(7156, c));
  }
  {  // 7157 joystick knob.
    Canvas c(15, 15);
    c.Ring(7.5, 7.5, 0, 7.5, C::kJoyKnob);
    out.push_back(Picture(7157, c));
  }
  out.push_back(Picture(7158, PitchLever()));
  out.push_back(Picture(7159, PitchLever()));
  {  // 7160 compass ring with its marker at (41, 8).
    Canvas c(kRingSize, kRingSize);
    c.Ring(41.5, 41.5, kRingInner, kRingOuter, C::kRing);
    c.Ring(41.5, 8.5, 0, 3.4, C::kMarker);  // clear of the overlay inside the band
    out.push_back(Picture(7160, c));
  }
  {  // 7161 elevation bar.
    Canvas c(kBarWidth, kBarHeight);
    c.Rect(0, 0, kBarWidth, kBarHeight, C::kBarEdge);
    c.Rect(2, 2, kBarWidth - 2, kBarHeight - 2, C::kBar);
    out.push_back(Picture(7161, c));
  }
  {  // 7162 fixed part: the dark ring between the joystick and the overlay.
    Canvas c(kWidth, kHeight);
    c.Ring(52.5, 51.5, 24, 28, C::kDisc);
    out.push_back(Picture(7162, c));
  }
  {  // 7163 ring overlay: a thin light circle inside the ring.
    Canvas c(kRingSize, kRingSize);
    c.Ring(41.5, 41.5, 28, 30, C::kOverlay);
    out.push_back(Picture(7163, c));
  }
  out.push_back(Picture(7164, JoystickBase(C::kArrowPan)));
  out.push_back(Picture(7165, PitchScale()));
  out.push_back(Picture(7166, PitchScale()));
  {  // 7174 hover highlight: a circle round the whole control.
    Canvas c(kWidth, kHeight);
    c.Ring(52.5, 51.5, 49, 50, C::kHover, 160);
    out.push_back(Picture(7174, c));
  }
  {  // 7175 fixed part: the zoom stops' marks.
    Canvas c(kWidth, kHeight);
    for (int top : kStopTop) c.Rect(kStopLeft, top + 2, kStopLeft + kStopWidth, top + kStopHeight - 2, C::kStopMark);
    out.push_back(Picture(7175, c));
  }
  {  // 7178 zoom-stop highlight, one pixel round a mark and two left.
    Canvas c(kStopWidth + 4, kStopHeight + 2);
    c.Rect(0, 0, c.w, c.h, C::kStopHighlight, 200);
    out.push_back(Picture(7178, c));
  }
  out.push_back(Picture(7179, JoystickBase(C::kArrowTurn)));
  return out;
}

std::vector<std::uint8_t> MakeHudMask(unsigned id) {
  switch (id) {
    case 7167:  // the outline: the ring and the dimmer's circle, the pitch corner, the bar and its stops
      return Mask(kWidth, kHeight, [](int x, int y) -> std::uint8_t {
        const bool disc = std::hypot(x + 0.5 - 52.5, y + 0.5 - 51.5) < 50;
        const bool pitch = x < 24 && y < 60;
        const bool bar = x >= kStopLeft - 2 && x < 100 && y >= 93 && y < 199;
        return disc || pitch || bar ? 255 : 0;
      });
    case 7170:  // the ring
      return Mask(kRingSize, kRingSize, [](int x, int y) -> std::uint8_t {
        const double d = std::hypot(x + 0.5 - 41.5, y + 0.5 - 41.5);
        return d >= kRingInner && d < kRingOuter ? 255 : 0;
      });
    case 7171:  // the arrows: 64 up, 128 left, 192 down, 255 right
      return Mask(51, 51, [](int x, int y) -> std::uint8_t {
        static const double up[6] = {25.5, 3, 18.5, 13, 32.5, 13};
        static const double down[6] = {25.5, 48, 18.5, 38, 32.5, 38};
        static const double left[6] = {3, 25.5, 13, 18.5, 13, 32.5};
        static const double right[6] = {48, 25.5, 38, 18.5, 38, 32.5};
        if (InTriangle(up, x, y)) return 64;
        if (InTriangle(left, x, y)) return 128;
        if (InTriangle(down, x, y)) return 192;
        if (InTriangle(right, x, y)) return 255;
        return 0;
      });
    case 7176:  // the zoom stops, stop 0 lowest
      return Mask(kWidth, kHeight, [](int x, int y) -> std::uint8_t {
        static const std::uint8_t values[6] = {64, 128, 184, 222, 248, 255};
        if (x < kStopLeft || x >= kStopLeft + kStopWidth) return 0;
        for (int i = 0; i < 6; ++i)
          if (y >= kStopTop[i] && y < kStopTop[i] + kStopHeight) return values[i];
        return 0;
      });
    default:
      return {};
  }
}

std::vector<std::uint8_t> MakeUnloadPicture() {
  const int w = 250, h = 100;
  std::vector<std::uint8_t> rows(std::size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool frame = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
      // Blue, green, red: a dark grey panel (alpha 60 once prepared) in an
      // orange frame (opaque).
      const std::uint8_t bgr[3] = {std::uint8_t(frame ? 0x20 : 60), std::uint8_t(frame ? 0x90 : 60),
                                   std::uint8_t(frame ? 0xF0 : 60)};
      for (int k = 0; k < 3; ++k) rows[(std::size_t(y) * w + x) * 3 + k] = bgr[k];
    }
  return Dib(w, h, 24, rows, false);
}

std::string HudPictureFile(unsigned id) { return "hud_" + std::to_string(id) + ".png"; }
std::string HudMaskFile(unsigned id) { return "hud_" + std::to_string(id) + ".bmp"; }

std::vector<std::uint8_t> WithFileHeader(const std::vector<std::uint8_t>& dib) {
  // "BM", the file's size, two reserved words and the pixels' offset.
  std::vector<std::uint8_t> out(14, 0);
  out[0] = 'B', out[1] = 'M';
  const std::uint32_t size = std::uint32_t(14 + dib.size());
  const std::uint32_t colours = dib[32] | (dib[33] << 8);
  const std::uint32_t pixels = 14 + 40 + 4 * colours;
  for (int k = 0; k < 4; ++k) out[2 + k] = std::uint8_t(size >> (8 * k)), out[10 + k] = std::uint8_t(pixels >> (8 * k));
  out.insert(out.end(), dib.begin(), dib.end());
  return out;
}

bool WriteHudArt(const std::string& folder, std::string* error) {
  for (const CHudArtPicture& p : MakeHudPictures())
    if (!SavePngRgba(folder + "/" + HudPictureFile(p.id), p.width, p.height, p.rgba.data(), error)) return false;
  auto write = [&](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) *error = folder + "/" + name + ": cannot write";
    return bool(out);
  };
  for (unsigned id : {7167u, 7170u, 7171u, 7176u})
    if (!write(HudMaskFile(id), WithFileHeader(MakeHudMask(id)))) return false;
  return write(HudMaskFile(7139), WithFileHeader(MakeUnloadPicture()));
}
