// The head-up display's layers, colours, frame, mouse routing, message bar
// and unloading picture. The instruments and the pan bars' drawing are in
// HudDraw.cpp.
#include "app/view/hud/Hud.h"

#include "app/base/bridge/LomixGeneral.h"
#include "app/base/services/AppServices.h"
#include "app/base/settings/Registry.h"
#include "app/base/shared/Resources.h"
#include "app/view/cursor/ViewInput.h"
#include "app/view/hud/HudWindow.h"

int g_ptRenderCenterInScreenCoordsX = -1000, g_ptRenderCenterInScreenCoordsY = -1000;

namespace {

constexpr const char* kPlaneColorKey = "HudColorPlane";
constexpr const char* kCameraColorKey = "HudColorCamera";
constexpr const char* kLayersKey = "HudLayers";
constexpr unsigned long kRed = 0x0000FF;
// The unloading picture's resource (a device-independent bitmap) and the
// size of the rectangle it is blended over.
constexpr int kUnloadPictureId = 7139;
constexpr int kUnloadWidth = 250, kUnloadHeight = 100;
// The message bar's font.
constexpr int kBarFontHeight = 14, kBarFontWidth = 6;

// Shared fallback that DC() returns when no context is set, so the drawing code needs no null
// checks.
IHudDC g_InertDC;

// The fallback is put back after a failed read, so whatever Read left in value cannot reach the
// caller.
int ReadSetting(const char* name, int fallback) {
  int value = fallback;
  if (CRegistry* registry = AppServices().GetRegistry())
    if (!registry->Read(REGISTRY_GLOBAL, name, value)) value = fallback;
  return value;
}

void WriteSetting(const char* name, int value) {
  if (CRegistry* registry = AppServices().GetRegistry()) registry->Write(REGISTRY_GLOBAL, name, value);
}

}  // namespace

CHud::CHud() {
  // Both queries ask the services again on every call, so the answers follow the project's current
  // state.
  m_IsLoading = [] { return AppServices().IsLoading(); };
  m_IsClosing = [] { return AppServices().IsClosing(); };
  m_Control.SetWhiteTint([this] { SetColor(0xFFFFFF, 0xFFFFFF); });
}

CHud::~CHud() = default;

void CHud::SetView(IHudWindow* window, CPlane* plane, CRender* render) {
  m_pWindow = window;
  m_pPlane = plane;
  m_pRender = render;
  m_Control.SetView(window, plane, render);
}

void CHud::SetCommand(std::function<void(long)> command) { m_Control.SetCommand(std::move(command)); }

IHudDC& CHud::DC() { return m_pDC ? *m_pDC : g_InertDC; }

// Fills only entries whose created flag is clear. Each entry copies its colour, so a colour change
// shows only after the flag is cleared: SetColor does that for six entries, and the red and record
// ones stay as they are.
void CHud::MakePens() {
  const struct {
    PenIndex index;
    int width;
    unsigned long colour;
  } pens[] = {{kThinPlane, 1, m_PlaneColor}, {kThickPlane, 2, m_PlaneColor}, {kThickRed, 2, kRed},
              {kThinCamera, 1, m_CameraColor}, {kHairCamera, 0, m_CameraColor}, {kThinPlane2, 1, m_PlaneColor},
              {kBrushPlane, 0, m_PlaneColor}, {kBrushRed, 0, kRed}, {kBrushRecord, 0, 0}};
  for (const auto& p : pens) {
    if (m_Pen[p.index].created) continue;
    m_Pen[p.index] = CHudPen{p.width, p.colour, true};
    ++m_nPenCreations;
  }
}

void CHud::MakeFonts() {
  const struct {
    FontIndex index;
    int height, width, weight;
    const char* face;
  } fonts[] = {{kFontSmall, 13, 8, 0, ""},
               {kFontWide, 13, 10, 0, ""},
               {kFontLarge, 50, 40, 2, ""},
               {kFontBar, kBarFontHeight, kBarFontWidth, 1, "Arial"}};
  for (const auto& f : fonts) {
    if (m_Font[f.index].created) continue;
    m_Font[f.index] = CHudFont{f.height, f.width, f.weight, f.face, true};
  }
  // Selected on every call, even when all the fonts already existed.
  m_nCurrentFont = kFontSmall;
}

// The colours must be read before MakePens, because the pens copy them. The control is tinted
// directly rather than through SetColor, which would write the settings back.
void CHud::InitHud() {
  m_PlaneColor = static_cast<unsigned long>(ReadSetting(kPlaneColorKey, 0x00FF00));
  m_CameraColor = static_cast<unsigned long>(ReadSetting(kCameraColorKey, 0xFF0000));
  m_nHudLayers = ReadSetting(kLayersKey, kLayerControl);
  MakePens();
  MakeFonts();
  unsigned char* bytes = nullptr;
  DWORD length = 0;
  if (OvGetResource("2", kUnloadPictureId, bytes, length)) {
    PrepareUnloadMessage(bytes, length);
    // The caller owns the resource bytes, so they are freed here once the picture has been
    // prepared from them.
    delete[] bytes;
  }
  m_Control.SetColor(m_PlaneColor);
}

void CHud::PrepareUnloadMessage(const unsigned char* data, std::size_t length) {
  m_Unload = CUnloadPicture{};
  // Emptied again on failure, so a partly filled picture cannot make HasUnloadPicture return true.
  if (!PrepareUnloadPicture(data, length, m_Unload)) m_Unload = CUnloadPicture{};
}

void CHud::SetColor(unsigned long plane, unsigned long camera) {
  m_PlaneColor = plane;
  m_CameraColor = camera;
  for (PenIndex pen : {kThinPlane, kThickPlane, kThinPlane2, kBrushPlane, kThinCamera, kHairCamera})
    m_Pen[pen].created = false;
  MakePens();
  WriteSetting(kPlaneColorKey, static_cast<int>(plane));
  WriteSetting(kCameraColorKey, static_cast<int>(camera));
  m_Control.SetColor(plane);
}

void CHud::SetHudLayers(int layers) {
  m_nHudLayers = layers;
  // The pan-bar bit is kept in memory but not saved: layers 0x21 are stored as 0x01.
  WriteSetting(kLayersKey, layers & ~kLayerPanBars);
}

// Without a valid window it returns early, leaving the sizes and the screen centre of the last
// drawn frame in place.
void CHud::DrawHud(int useEngineSize) {
  if (!m_bEnabled || !m_pWindow || !m_pWindow->IsHudWindowValid()) return;
  m_nOriginX = m_nOriginY = 0;
  // The control is initialised on the first drawable frame rather than in InitHud, and not while a
  // project closes; the flag then stays set for a later frame.
  if (m_bNeedInitControl && !m_IsClosing()) {
    m_bNeedInitControl = 0;
    m_Control.Init();
  }
  m_pWindow->GetHudClientSize(m_nWidth, m_nHeight);
  if (useEngineSize)
    if (CLomixGeneral* bridge = AppServices().GetLomixGeneral()) {
      // Replaces the client size just read; without a bridge the client size stands.
      m_nWidth = bridge->GetInitRecord().renderWidth;
      m_nHeight = bridge->GetInitRecord().renderHeight;
    }
  m_nCenterX = m_nWidth / 2;
  m_nCenterY = m_nHeight / 2;
  // Converted in copies, because m_nCenterX and m_nCenterY must stay in client coordinates.
  int sx = m_nCenterX, sy = m_nCenterY;
  m_pWindow->HudClientToScreen(sx, sy);
  g_ptRenderCenterInScreenCoordsX = sx;
  g_ptRenderCenterInScreenCoordsY = sy;
  if (m_nHudLayers & kLayerControl) {
    // The bar width insets the control from the right and the top: at width 800 with c 20, its
    // right edge is at 780.
    const int c = m_PanBars.GetVisibleBarWidth();
    m_Control.Draw(m_nWidth - c - CHudControl::kWidth, c);
  }
}

int CHud::OnMessage(unsigned message, unsigned param, unsigned pointWord) {
  if (!(m_nHudLayers & kLayerControl)) return 0;
  if (!m_Control.OnMessage(message, param, pointWord)) return 0;
  if (m_pWindow) {
    int x = 0, y = 0;
    // The cursor is chosen again after a handled message, using the window's current cursor
    // position instead of pointWord.
    m_pWindow->GetHudCursor(x, y);
    HandleCursor(x, y);
  }
  return 1;
}

int CHud::HandleCursor(int x, int y) {
  // The control is asked first, so it wins where it overlaps a pan bar.
  if ((m_nHudLayers & kLayerControl) && m_Control.HandleCursor(x, y)) return 1;
  unsigned bars = 0;
  if (!IsPtOnHudPanBar(x, y, &bars) || !m_pWindow) return 0;
  m_pWindow->HudSetCursor(CHudPanBars::CursorForBars(bars));
  return 1;
}

int CHud::IsPtInHudControl(int x, int y) const {
  if (!(m_nHudLayers & kLayerControl)) return 0;
  // Moves the local x and y into the control's coordinates, which PtInControl expects, so it has
  // to come first.
  m_Control.TranslatePt(x, y);
  return m_Control.PtInControl(x, y) ? 1 : 0;
}

int CHud::IsPtOnHudPanBar(int x, int y, unsigned* bars) const {
  unsigned local = 0;
  if (!bars) bars = &local;
  *bars = 0;
  // Only where the render window is the window under the point.
  if (!m_pWindow || !m_pWindow->IsHudWindowUnderPoint(x, y)) return 0;
  // The panel container holds no panels: its viewable part is the whole
  // client area of the render window.
  int w = 0, h = 0;
  // Asks for the client size afresh, since m_nWidth and m_nHeight may hold the engine's render
  // size.
  m_pWindow->GetHudClientSize(w, h);
  return m_PanBars.IsPtOnBar(x, y, CHudRect{0, 0, w, h}, bars) ? 1 : 0;
}

void CHud::UseMessageBar(int on, int save) {
  m_bMessageBar = on;
  if (!on) {
    // Switching off drops the saved strip, so a later bar does not restore old pixels.
    m_bStripSaved = 0;
    return;
  }
  if (!save) return;
  // The strip is saved only through the engine's drawing context, which
  // this platform does not give.
  void* dc = nullptr;
  CLomixGeneral* bridge = AppServices().GetLomixGeneral();
  if (bridge && bridge->GetDeviceContext(&dc) == 0) {
    DC().CopyTopStrip(m_nWidth, kMessageBarRows, true);
    m_bStripSaved = 1;
    bridge->ReleaseDeviceContext(dc);
  }
}

// A right limit below 1 means the full view width. The black copies are drawn before the coloured
// text, which would otherwise be partly covered by them.
void CHud::OffsetTextOut(const std::string& text, int x, int y, int right) {
  IHudDC& dc = DC();
  if (right < 1) right = m_nWidth;
  dc.SetClip(0, 0, right, m_nHeight);
  static constexpr int kAround[8][2] = {{1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}};
  dc.SetTextColor(0x000000);
  for (const auto& d : kAround) dc.TextOut(x + d[0], y + d[1], text);
  dc.SetTextColor(m_PlaneColor);
  dc.TextOut(x, y, text);
}

int CHud::DrawMessageBar() {
  if (!m_bDrawMessageBar || !m_bMessageBar || m_strMessage.empty()) return 0;
  IHudDC& dc = DC();
  // Restoring the strip first wipes the previous text before the new one is drawn.
  if (m_bStripSaved) {
    dc.SetBkMode(1);
    dc.CopyTopStrip(m_nWidth, kMessageBarRows, false);
  }
  dc.SelectStockObject(0);
  dc.SelectPen(m_Pen[kThinPlane]);
  const int c = m_PanBars.GetVisibleBarWidth();
  const int top = m_nOriginY + c;
  // With the control shown, the bar stops short of it: at width 800 right is 690 and the frame
  // ends at 680. Without it and with no bar width, the frame ends at 790.
  const int right = (m_nHudLayers & kLayerControl) ? m_nWidth - 110 : m_nWidth - c;
  dc.Rectangle(c + 10, top + 10, right - 10, top + 65);
  dc.SelectFont(kBarFontHeight, kBarFontWidth, 1, "Arial");
  std::string lines[3];
  SplitMessageLines(m_strMessage, lines);
  int x = c + 20;
  unsigned previous = 0;
  if (!m_bLeftAligned) {
    x = right / 2;
    previous = dc.SetTextAlign(0);
  }
  for (int i = 0; i < 3; ++i) {
    ReplaceTabsHelper(lines[i]);
    // The lines start 15, 30 and 45 below top, inside the frame that spans 10 to 65.
    OffsetTextOut(lines[i], x, top + 15 * (i + 1), right - 20);
  }
  if (!m_bLeftAligned) dc.SetTextAlign(previous);
  return 1;
}

int CHud::ForceDrawMessageBar() {
  const int drew = DrawMessageBar();
  // Invalidated even when nothing was drawn, so a bar that has just been switched off is also
  // repainted away.
  if (m_pWindow) m_pWindow->HudInvalidateTop(kMessageBarRows);
  return drew;
}

void CHud::ShowUnloadMessage() {
  // While a project loads, this also skips hiding the pan bars below.
  if (m_IsLoading() || !m_pWindow || !m_pWindow->IsHudWindowValid()) return;
  if (HasUnloadPicture())
    DC().AlphaBlend(m_nCenterX - kUnloadWidth / 2, m_nCenterY - kUnloadHeight / 2, kUnloadWidth, kUnloadHeight);
  ActivatePanBars(0);
}

void CHud::Unload() {
  // Lets the next DrawHud outside closing initialise the control again after the Uninit below.
  m_bNeedInitControl = 1;
  m_Control.Uninit();
  ShowUnloadMessage();
}
