// The navigation control's artwork, drawn from its geometry: the sixteen
// pictures (RGBA, written as PNG), the four hit masks and the unloading
// picture (device-independent bitmaps without file header). Everything is
// made of flat areas with hard edges, so the same inputs give the same
// bytes and picture tests can probe known colours at known places.
//
// The geometry: a control 105 x 200 pixels, the joystick centre (52, 51),
// the compass ring at (11, 10) (83 x 83, its marker at (41, 8)), the
// elevation bar at (80, 95) with six zoom stops left of it, the pitch
// lever in the top-left corner pivoting near its right end, the dimmer on
// a circle of radius 45 about (52.5, 51.5).
// Threads: any.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CHudArtPicture {
  unsigned id = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows top first
};

// The flat colours of the parts (0xRRGGBB), for the pictures and tests.
namespace HudArtColour {
constexpr std::uint32_t kRing = 0x506080, kMarker = 0xE03030, kOverlay = 0xC8C8C8, kBar = 0x404048,
                        kBarEdge = 0x909098, kKnob = 0xF0A020, kDisc = 0x202830, kStopMark = 0xB0B0B0,
                        kHover = 0xFFFFFF, kDimmer = 0xFFE040, kJoyBase = 0x304050, kArrowPan = 0xD0D0D0,
                        kArrowTurn = 0x60C060, kJoyKnob = 0x90A0B0, kPitchScale = 0x707070, kLever = 0xE0E0E0,
                        kStopHighlight = 0xFFFF80;
}

// The geometry shared with the tests.
namespace HudArtGeometry {
constexpr int kWidth = 105, kHeight = 200;
constexpr int kRingSize = 83, kRingInner = 33, kRingOuter = 41;
constexpr int kStopLeft = 68, kStopWidth = 11, kStopHeight = 7;
// The top row of each zoom stop's mark, stop 0 (lowest) to stop 5.
constexpr int kStopTop[6] = {185, 168, 151, 134, 117, 100};
constexpr int kBarWidth = 17, kBarHeight = 102;
}  // namespace HudArtGeometry

// All sixteen pictures, in resource-id order.
std::vector<CHudArtPicture> MakeHudPictures();
// The four masks by id (7167 outline, 7170 ring, 7171 arrows, 7176 zoom
// stops): 8-bit bitmaps with a grey colour table; the first byte of a
// pixel is its value. Empty for another id.
std::vector<std::uint8_t> MakeHudMask(unsigned id);
// The unloading picture (id 7139): a 24-bit 250 x 100 bitmap, grey inside
// (translucent once prepared) with a coloured frame.
std::vector<std::uint8_t> MakeUnloadPicture();
// Writes every picture, mask and the unloading picture into folder with
// the names the resource index lists (bitmaps as files with a file header,
// which the resource reader skips); false with a message on failure.
bool WriteHudArt(const std::string& folder, std::string* error);
// The names the resource index lists.
std::string HudPictureFile(unsigned id);
std::string HudMaskFile(unsigned id);
// A bitmap file: the 14-byte file header before the bitmap.
std::vector<std::uint8_t> WithFileHeader(const std::vector<std::uint8_t>& dib);
