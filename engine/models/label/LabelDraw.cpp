// Drawing one label whose screen box and quad were prepared for the frame:
// the selection frame, the background inside the frame's border, the image
// one texture surface at a time, and the text glyph by glyph from the font
// atlas in batches of 49 glyphs (6 vertices each in the layer's shared
// 300-vertex buffers). Screen-space labels draw their quad's pixels; labels
// standing in the world draw quads along their two axes relative to the
// camera.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/label/LabelCamera.h"
#include "engine/models/label/LabelObj.h"
#include "engine/models/texture/LomixTexture.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/models/types/FontType.h"
#include "engine/models/types/TextType.h"
#include "engine/render/gfx/3DObject.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/gfx/RenderDevice.h"
#include "engine/render/visual/FrameContext.h"

namespace {

int Draw(C3DObject* object, bool transformed, int type, int count) {
  return transformed ? object->DrawPrimitiveTransformed(type, 0, count) : object->DrawPrimitive(type, 0, count);
}

// The units digit of a code with the code's sign, and its tens digit.
int Placement(int code) { return code % 10; }
// The remainder keeps the sign of the code, the justification drops it: code -21 has placement -1
// and justification 2.
int Justification(int code) { return std::abs(code) / 10 % 10; }

// The glyph walk shared by both kinds of label: calls put(pen x, pen y, glyph
// width, glyph height, glyph) per glyph, flush(n) when a batch of n glyphs
// is full or the text ends, and newLine(line) at each line feed. Widths and
// heights are in atlas pixels times scale; the pen moves on by the width
// less 5 scaled atlas pixels (the cells overlap by their padding). The pen's
// y is the top of the line's text, which the box's text height (lines times
// line height) holds with its descent: each cell starts its padding above
// it, or every glyph would sit that padding lower and the last line's
// descenders would hang below the label's box.
template <typename Put, typename Flush, typename NewLine>
int WalkGlyphs(const CFontType* font, const char* text, double scale, Put put, Flush flush, NewLine newLine) {
  const double aw = font->AtlasWidth(), ah = font->AtlasHeight();
  // The atlas pads each cell 2.5 pixels above its glyph; a cell drawn with its
  // top at the pen would put the text that much below its line and out of the box.
  const double rise = CFontType::kCellPadAbove * scale;
  const tFontGlyph space = font->Glyph(' ');
  // The line step is taken from the space's cell less 5 pixels of padding, so it doesn't depend on
  // the text: a cell 21 pixels high at scale 2 steps by 32.
  const double lineStep = ((space.lower - space.upper) * ah - 5) * scale;
  int n = 0, line = 0;
  double px = 0, py = 0;
  // The first line is announced as well, with a step of 0, because the callback is what places the
  // pen at the start of the text.
  newLine(0, &px, &py, 0.0);
  for (const char* c = text; *c; ++c) {
    const unsigned char code = static_cast<unsigned char>(*c);
    if (code == '\n') {
      newLine(++line, &px, &py, lineStep);
      continue;
    }
    // Control characters other than the line feed take no glyph slot and don't move the pen. The
    // code is unsigned, so bytes from 128 up aren't mistaken for negative values and dropped here.
    if (code < 32) continue;
    // A full batch is flushed only once another glyph needs room, so a text of exactly 49 glyphs
    // is drawn in one call, by the flush at the end. Restarting n at 0 lets the next batch
    // overwrite the same vertices.
    if (n == LabelObj::kGlyphsPerBatch) {
      if (!flush(n)) return 0;
      n = 0;
    }
    const tFontGlyph g = font->Glyph(code);
    const double gw = (g.right - g.left) * scale * aw, gh = (g.lower - g.upper) * scale * ah;
    put(n++, px, py - rise, gw, gh, g);
    px += gw - 5 * scale;
  }
  // A text without printable characters draws nothing and still counts as success.
  return n > 0 ? flush(n) : 1;
}

}  // namespace

void CLabel::GetImagePixelOffset(int* x, int* y) const {
  *x = *y = 0;
  if (m_pTexture == nullptr || m_pTextType == nullptr) return;
  const int iw = m_pSubImage ? int(m_pSubImage->width) : m_pTexture->m_nWidth;
  const int ih = m_pSubImage ? int(m_pSubImage->height) : m_pTexture->m_nHeight;
  // A placement of -1 moves the image past the text; -2 leaves it at 0, since GetTextPixelOffset
  // moves the text instead. Positive codes place the image within the text block: with a widest
  // line of 60 and an image of 20, code 2 centres it at 21 and code 1 puts it at 42. An image
  // larger than the block stays at 0 and never gets a negative offset.
  const int h = Placement(m_pTextType->HorizontalCode()), v = m_pTextType->VerticalCode();
  const int longest = m_pTextType->WidestLine();
  const int block = m_pTextType->LineHeight() * m_pTextType->LineCount();
  if (h == -1) *x = longest + 1;
  else if (h > 0) *x = std::max(0, h == 2 ? (longest - iw + 2) / 2 : longest - iw + 2);
  if (v == -1) *y = block + 1;
  else if (v > 0) *y = std::max(0, v == 2 ? (block - ih + 2) / 2 : block - ih + 2);
}

void CLabel::GetTextPixelOffset(int line, int* x, int* y) const {
  *x = *y = 0;
  if (m_pTextType == nullptr) return;
  const int longest = m_pTextType->WidestLine();
  const std::vector<int32_t>& widths = m_pTextType->LineWidths();
  // A line number outside the table counts as the widest line and so gets no justification shift.
  const int width = line >= 0 && line < int(widths.size()) ? widths[size_t(line)] : longest;
  const int j = Justification(m_pTextType->HorizontalCode());
  // Justification moves a line within the text block: a line of 40 in a block of 60 starts at 20
  // when set to the right and at 10 when centred. A label without an image needs nothing more and
  // returns below.
  if (j == 1) *x = longest - width;
  else if (j == 2) *x = (longest - width) / 2;
  if (m_pTexture == nullptr) return;
  const int h = Placement(m_pTextType->HorizontalCode()), v = m_pTextType->VerticalCode();
  // The 6 taken off is the margin CalculateSizeX adds to the text. With an image of 100 and a
  // widest line of 60, code -2 gives 166 - 60 - 6 = 100, just right of the image, and code 1 gives
  // 100 - 60 - 6 = 34, flush with its right edge.
  if (h == 1 || h == -2) *x += int(CalculateSizeX() - longest - 2 - 4);
  else if (h == 2) *x += int((CalculateSizeX() - longest - 4) / 2);
  // The height left over once the text block and its margin of 2 are taken out. With an image of
  // 40 and 2 lines of 14, code -2 has 70 - 28 - 2 = 40, which puts the text under the image.
  const double rest = CalculateSizeY() - m_pTextType->LineCount() * m_pTextType->LineHeight() - 2;
  if (v == 1 || v == -2) *y = int(rest);
  else if (v == 2) *y = int(rest / 2);
}

void CLabel::CalculateThroughSubImage(double* uS, double* uE, double* vS, double* vE, double* w, double* h) const {
  if (m_pSubImage == nullptr || *w == 0 || *h == 0) return;
  // The parameters are both input and output, so the order counts: the starts are computed from
  // the old ends, the ends from the new starts, and the size is replaced last. The incoming starts
  // are overwritten, which presumes a surface beginning at 0. For an image 64 wide with an end of
  // 1, left 16 and width 32 give 0.25 to 0.75; left -16 is the same as 48.
  const double l = m_pSubImage->left < 0 ? m_pSubImage->left + *w : m_pSubImage->left;
  const double t = m_pSubImage->top < 0 ? m_pSubImage->top + *h : m_pSubImage->top;
  *uS = l * *uE / *w;
  *vS = t * *vE / *h;
  *uE = m_pSubImage->width / *w * *uE + *uS;
  *vE = m_pSubImage->height / *h * *vE + *vS;
  *w = m_pSubImage->width;
  *h = m_pSubImage->height;
}

void CLabel::FillBgColorVertices(const CGraphicsManager* gm, C3DObject* object, unsigned long colour) {
  if (colour == 0 || object == nullptr || m_p3DObject == nullptr) return;
  object->SetTLVertexType();
  object->CopyVertices(m_p3DObject, 4);
  Anim3DType* anim = Anim();
  if (anim != nullptr && anim->BorderInsets() != nullptr) {
    const int32_t* b = anim->BorderInsets();
    const double s = m_dScreenScale;
    // The insets are in image pixels in the order left, top, right, bottom, and the corners run
    // clockwise from the top left. Each side stops 1.5 image pixels short of its inset, so the
    // background reaches slightly under the border: an inset of 10 at scale 2 moves the edge by 17
    // screen pixels.
    const double move[4][2] = {{b[0] * s - 1.5 * s, b[1] * s - 1.5 * s},
                               {-b[2] * s + 1.5 * s, b[1] * s - 1.5 * s},
                               {-b[2] * s + 1.5 * s, -b[3] * s + 1.5 * s},
                               {b[0] * s - 1.5 * s, -b[3] * s + 1.5 * s}};
    for (int i = 0; i < 4; ++i)
      object->SetXYCoord(i, float(object->GetX(i) + move[i][0]), float(object->GetY(i) + move[i][1]));
  }
  int a = int(colour >> 24);
  double start = 0, end = 1e9, factor = 1.0;
  CalculateStartEndFog(gm, m_dDistFromCamera, &start, &end, &factor);
  if (m_dDistFromCamera > start) a = int(a * factor);
  // The background is at full strength from half the fade onwards: alpha 200 at fade 0.25 becomes
  // 100. Fog has already been applied to the alpha by then, so the two reductions multiply.
  if (m_dFade > 0 && m_dFade < 0.5) a = int(2 * m_dFade * a);
  object->SetColorAll(4, (uint32_t(a & 0xFF) << 24) | (uint32_t(colour) & 0x00FFFFFFu));
}

int CLabel::DrawLabelText(CGraphicsManager* gm) {
  auto* layer = static_cast<LabelObj*>(m_pObjManager);
  C3DObject* buffer = layer ? layer->m_pScreenQuads : nullptr;
  if (buffer == nullptr || m_pFontType == nullptr || m_pTextType == nullptr || m_pTextType->Text() == nullptr) return 0;
  // Corner 0 of the quad must hold the top left of the label's box at this point, which is why
  // DrawLabelDecal puts it back after drawing the image. The text starts one pixel inside it.
  double sx = m_p3DObject->GetX(0) + 1, sy = m_p3DObject->GetY(0) + 1;
  if (GetParam() & kLabelParamPixelCentres) {
    // Snaps the start to the middle of a pixel: 10.7 becomes 10.5.
    sx = std::trunc(sx) + 0.5;
    sy = std::trunc(sy) + 0.5;
  }
  const float z = m_p3DObject->GetZ(0);
  const double s = m_dScreenScale;
  const uint32_t colour = m_p3DObject->GetColor(0);
  const bool transformed = layer->m_bNoTransform > 0;
  // Glyph corners sit half a pixel before the pen where the device's pixel
  // centres lie on whole coordinates; where they lie half-way (OpenGL) the
  // corners are the pen itself, so that texels meet pixels one to one.
  const double bias = gm ? gm->GetTextureScreenBias() : -0.5;
  buffer->SetTLVertexType();
  auto newLine = [&](int line, double* px, double* py, double step) {
    int ox, oy;
    GetTextPixelOffset(line, &ox, &oy);
    *px = sx + ox * s;
    *py = line == 0 ? sy + oy * s : *py + step;
  };
  auto put = [&](int n, double px, double py, double gw, double gh, const tFontGlyph& g) {
    // Two triangles per glyph that share the diagonal from bottom left to top right; a triangle
    // list has no shared vertices, so both corners are written twice. Vertex 6 * n is where glyph
    // n starts in the batch.
    const double x0 = px + bias, y0 = py + bias, x1 = px + gw + bias, y1 = py + gh + bias;
    const double v[6][4] = {{x0, y0, g.left, g.upper},  {x0, y1, g.left, g.lower},  {x1, y0, g.right, g.upper},
                            {x1, y1, g.right, g.lower}, {x1, y0, g.right, g.upper}, {x0, y1, g.left, g.lower}};
    for (int i = 0; i < 6; ++i) {
      const int k = 6 * n + i;
      buffer->SetCoord(k, float(v[i][0]), float(v[i][1]), z);
      buffer->SetRHW(k, 1.0f);
      buffer->SetUV(k, float(v[i][2]), float(v[i][3]));
    }
  };
  // The colour is set once per batch, just before drawing, for the vertices in use. Returning
  // false makes WalkGlyphs give up the rest of the text.
  auto flush = [&](int n) {
    buffer->SetColorAll(6 * n, colour);
    g_LomixD3DErrorCode = Draw(buffer, transformed, kTriangleList, 6 * n);
    return g_LomixD3DErrorCode == 0;
  };
  return WalkGlyphs(m_pFontType, m_pTextType->Text(), s, put, flush, newLine);
}

int LabelObj::DrawLabelDecal(const tFrameContext& frame, CLabel* label, C3DObject* object) {
  CRenderDevice* d = DeviceFor(frame);
  C3DObject* quad = label->m_p3DObject;
  if (d == nullptr || quad == nullptr) return 0;
  const bool transformed = m_bNoTransform > 0;
  // The drawing order is the stacking order: frame, background, image, then text on top.
  if (label->m_pSelection != nullptr) {
    label->m_pSelection->SetTLVertexType();
    g_LomixD3DErrorCode |= d->SetNoTexture();
    g_LomixD3DErrorCode = Draw(label->m_pSelection, transformed, kLineList, 16);
  }
  const uint32_t bg = label->BackgroundColour();
  label->FillBgColorVertices(frame.graphics, object, bg);
  // Only the colour bits are tested, so a pure black background isn't drawn, whatever its alpha.
  if ((bg & 0x00FFFFFFu) != 0 && object != nullptr) {
    g_LomixD3DErrorCode = d->SetNoTexture();
    if (g_LomixD3DErrorCode == 0) g_LomixD3DErrorCode = Draw(object, transformed, kTriangleFan, 4);
    if (g_LomixD3DErrorCode != 0) return 0;
  }
  CLomixTexture* texture = label->m_pTexture;
  if (label->m_nLockMode == 0 && texture != nullptr) {
    quad->SetTLVertexType();
    // The loop below reuses the quad for each surface and overwrites its corners, so the box's top
    // left is kept here and restored afterwards for the text.
    const float xa = quad->GetX(0), ya = quad->GetY(0);
    int ix, iy;
    label->GetImagePixelOffset(&ix, &iy);
    const double s = label->m_dScreenScale;
    const int columns = texture->GetSurfacesX(), rows = texture->GetSurfacesY();
    const bool single = columns * rows == 1;
    double y = ya + iy * s;
    for (int r = 0; r < rows; ++r) {
      double x = xa + ix * s, rowHeight = 0;
      for (int c = 0; c < columns; ++c) {
        // Surfaces are numbered row by row: with 3 columns, row 1 and column 2 is surface 5. A
        // large image is split over several of them, each drawn as a quad of its own.
        g_LomixD3DErrorCode = texture->SetTexture(r * columns + c);
        if (g_LomixD3DErrorCode != 0) return 0;
        double uS, uE, vS, vE, w, h;
        texture->GetUV(c, r, &uS, &uE, &vS, &vE, &w, &h);
        // A sub-image is cut out only when the image fits one surface, because its coordinates
        // refer to the whole image.
        if (single) label->CalculateThroughSubImage(&uS, &uE, &vS, &vE, &w, &h);
        const double w2 = w * s, h2 = h * s;
        const double p[4][4] = {{x, y, uS, vS}, {x + w2, y, uE, vS}, {x + w2, y + h2, uE, vE}, {x, y + h2, uS, vE}};
        for (int i = 0; i < 4; ++i) {
          quad->SetXYCoord(i, float(p[i][0]), float(p[i][1]));
          quad->SetUV(i, float(p[i][2]), float(p[i][3]));
        }
        g_LomixD3DErrorCode = Draw(quad, transformed, kTriangleFan, 4);
        if (g_LomixD3DErrorCode != 0) return 0;
        // The next surface starts exactly where this one ended: 256 pixels at scale 0.5 move x by
        // 128. The row then moves down by the height of its last surface.
        x += w2;
        rowHeight = h2;
      }
      y += rowHeight;
    }
    quad->SetXYCoord(0, xa, ya);
  }
  if (label->m_pFontType != nullptr && !transformed && label->m_pTextType != nullptr &&
      label->m_pTextType->Text() != nullptr) {
    CLomixTexture* atlas = label->m_pFontType->Texture();
    if (atlas != nullptr) {
      g_LomixD3DErrorCode = atlas->SetTexture(0);
      if (g_LomixD3DErrorCode != 0) return 0;
    }
    // The result is not needed: a failed draw is seen in the global error code, and a label with
    // nothing to write leaves the code of the atlas call, which was 0.
    label->DrawLabelText(frame.graphics);
    if (g_LomixD3DErrorCode != 0) return 0;
  }
  return 1;
}

int LabelObj::DrawLabelAxis(const tFrameContext& frame, CLabel* label, C3DObject* object) {
  CGraphicsManager* gm = frame.graphics;
  CRenderDevice* d = DeviceFor(frame);
  C3DObject* lit = m_pWorldQuads;
  if (gm == nullptr || d == nullptr || lit == nullptr || label->m_p3DInfo == nullptr) return 0;
  lit->SetLVertexType();
  double a[3];
  // The anchor is taken into the view frame and then made relative to the camera, the space in
  // which all corners below are built. The label must have an anchor vertex.
  LabelViewPoint(gm, label->m_pVertices, a);
  for (int i = 0; i < 3; ++i) a[i] -= gm->m_CamPos[i];
  double R[3], U[3];
  // Working copies, because a flip negates them while the label's own axes have to stay as they
  // are.
  for (int i = 0; i < 3; ++i) R[i] = label->m_p3DInfo->right[i], U[i] = label->m_p3DInfo->up[i];
  const double W = label->CalculateSizeX(), H = label->CalculateSizeY();
  double ox = LabelAlignOffset(label->m_nAlignH, W), oy = LabelAlignOffset(label->m_nAlignV, H);
  if (label->m_p3DInfo->flipRight) {
    // The offset is mirrored along with the axis, so the box covers the same area and only its
    // contents run the other way. With W = 100, an offset of 0 becomes -100, and a centred -50
    // stays -50.
    ox = -(W + ox);
    for (double& r : R) r = -r;
  }
  if (label->m_p3DInfo->flipUp) {
    oy = -(H + oy);
    for (double& u : U) u = -u;
  }
  const double focal = LabelFocalLength(gm);
  // k2 is the world length of one screen pixel at the label's distance: 500 away with a focal
  // length of 1000 gives 0.5. k is the world length of one image pixel, which is the label's fixed
  // scale, or with limited growth the screen scale turned into world units: 0.8 on the screen
  // gives 0.4 here.
  double k2 = focal > 0 ? label->m_dDistFromCamera / focal : 0;
  double k = label->m_dLabelScale;
  if (label->m_bLimitedGrowing) k = k2 = k2 * label->m_dScreenScale;
  // A quarter of an image pixel. The background is shifted by this along _axis and the text by the
  // same amount the opposite way, so the three layers lie in separate planes with the image in the
  // middle.
  const float e = float(0.25 * k);
  auto corner = [&](const double* base, double r, double u, double kk, double* out) {
    // Moves r image pixels along the right axis and u along the up axis. Each component depends
    // only on the same component of the base, so out may be the base itself, as some calls below
    // rely on.
    for (int i = 0; i < 3; ++i) out[i] = base[i] + (R[i] * r + U[i] * u) * kk;
  };
  auto setL = [&](int i, const double* p, uint32_t colour, float u, float v) {
    lit->SetLVertexCoord(i, float(p[0]), float(p[1]), float(p[2]));
    lit->SetLVertexColor(i, colour);
    lit->SetLVertexUV(i, u, v);
  };
  if (label->m_pSelection != nullptr) {
    g_LomixD3DErrorCode |= d->SetNoTexture();
    // Converts screen pixels to image pixels, so that multiplying by kk again leaves a margin of 2
    // * k2 world units whatever the label's scale. A scale of 0 gives no margin instead of a
    // division by zero.
    const double kk = label->m_dLabelScale, dd = kk != 0 ? k2 / kk : 0;
    double pa[3], pb[3], pc[3], pd[3];
    corner(a, ox - 2 * dd, oy - 2 * dd, kk, pa);
    corner(pa, W + 4 * dd, 0, kk, pb);
    corner(pb, 0, H + 4 * dd, kk, pc);
    corner(pc, -(W + 4 * dd), 0, kk, pd);
    const double* ring[5] = {pa, pb, pc, pd, pa};
    // The first corner is repeated as the fifth point to close the line strip.
    for (int i = 0; i < 5; ++i) setL(i, ring[i], 0xFFFFFF00u, 0, 0);
    g_LomixD3DErrorCode = lit->DrawPrimitive(kLineStrip, 0, 5);
  }
  const uint32_t bg = label->BackgroundColour();
  label->FillBgColorVertices(frame.graphics, object, bg);
  if ((bg & 0x00FFFFFFu) != 0) {
    g_LomixD3DErrorCode = d->SetNoTexture();
    if (g_LomixD3DErrorCode != 0) return 0;
    double base[3], ba[3], bb[3], bc[3], bd[3];
    for (int i = 0; i < 3; ++i) base[i] = a[i] + e * _axis[i];
    corner(base, ox, oy, k, ba);
    corner(ba, W, 0, k, bb);
    corner(bb, 0, H, k, bc);
    corner(bc, -W, 0, k, bd);
    const double* q[4] = {ba, bb, bc, bd};
    for (int i = 0; i < 4; ++i) setL(i, q[i], bg, 0, 0);
    g_LomixD3DErrorCode = lit->DrawPrimitive(kTriangleFan, 0, 4);
    if (g_LomixD3DErrorCode != 0) return 0;
  }
  const uint32_t colour = label->m_p3DObject ? label->m_p3DObject->GetColor(0) : 0xFFFFFFFFu;
  if (CLomixTexture* texture = label->m_pTexture) {
    int ix, iy;
    label->GetImagePixelOffset(&ix, &iy);
    double rowStart[3];
    corner(a, ox + ix, oy + iy, k, rowStart);
    const int columns = texture->GetSurfacesX(), rows = texture->GetSurfacesY();
    for (int r = 0; r < rows; ++r) {
      // h is declared outside the column loop because the step to the next row needs the height of
      // the last surface drawn.
      double qa[3] = {rowStart[0], rowStart[1], rowStart[2]}, h = 0;
      for (int c = 0; c < columns; ++c) {
        g_LomixD3DErrorCode = texture->SetTexture(r * columns + c);
        if (g_LomixD3DErrorCode != 0) return 0;
        double uS, uE, vS, vE, w;
        texture->GetUV(c, r, &uS, &uE, &vS, &vE, &w, &h);
        if (columns * rows == 1) label->CalculateThroughSubImage(&uS, &uE, &vS, &vE, &w, &h);
        double qb[3], qc[3], qd[3];
        corner(qa, w, 0, k, qb);
        corner(qb, 0, h, k, qc);
        corner(qc, -w, 0, k, qd);
        setL(0, qa, 0xFFFFFFFFu, float(uS), float(vS));
        setL(1, qb, 0xFFFFFFFFu, float(uE), float(vS));
        setL(2, qc, 0xFFFFFFFFu, float(uE), float(vE));
        setL(3, qd, 0xFFFFFFFFu, float(uS), float(vE));
        g_LomixD3DErrorCode = lit->DrawPrimitive(kTriangleFan, 0, 4);
        if (g_LomixD3DErrorCode != 0) return 0;
        // The right edge of this surface becomes the left edge of the next, using the very same
        // coordinates, so no gap can open between them.
        std::copy_n(qb, 3, qa);
      }
      corner(rowStart, 0, h, k, rowStart);
    }
  }
  CFontType* font = label->m_pFontType;
  if (font != nullptr && m_bNoTransform <= 0 && label->m_pTextType && label->m_pTextType->Text()) {
    if (CLomixTexture* atlas = font->Texture()) {
      g_LomixD3DErrorCode = atlas->SetTexture(0);
      if (g_LomixD3DErrorCode != 0) return 0;
    }
    double origin[3];
    for (int i = 0; i < 3; ++i) origin[i] = a[i] - e * _axis[i];
    // From here the pen works in world units: the offsets are multiplied by k, and the glyph sizes
    // and line step arrive already scaled by it. That is why the glyph corners are combined with R
    // and U directly and not through corner, which would scale them twice.
    corner(origin, ox, oy, k, origin);
    // Pen positions run along R and U from the text origin.
    auto newLine = [&](int line, double* px, double* py, double step) {
      // Unlike on the screen, the height is computed afresh from the line number, so the block's
      // vertical offset has to be read for each line.
      int tx, ty;
      label->GetTextPixelOffset(line, &tx, &ty);
      *px = tx * k;
      *py = ty * k + line * step;
    };
    auto put = [&](int n, double px, double py, double gw, double gh, const tFontGlyph& g) {
      const double c[6][4] = {{px, py, g.left, g.upper},           {px, py + gh, g.left, g.lower},
                              {px + gw, py, g.right, g.upper},      {px + gw, py + gh, g.right, g.lower},
                              {px + gw, py, g.right, g.upper},      {px, py + gh, g.left, g.lower}};
      for (int i = 0; i < 6; ++i) {
        double p[3];
        for (int j = 0; j < 3; ++j) p[j] = origin[j] + R[j] * c[i][0] + U[j] * c[i][1];
        setL(6 * n + i, p, colour, float(c[i][2]), float(c[i][3]));
      }
    };
    auto flush = [&](int n) {
      g_LomixD3DErrorCode = lit->DrawPrimitive(kTriangleList, 0, 6 * n);
      return g_LomixD3DErrorCode == 0;
    };
    if (!WalkGlyphs(font, label->m_pTextType->Text(), k, put, flush, newLine)) return 0;
  }
  return 1;
}
