// CMyCursor: the mouse over the view. It turns the mouse position into a
// pitch input and a yaw input for the camera, with a dead ellipse around the
// centre of the view and eight direction sectors, and chooses the cursor
// kind that goes with the navigation state. The platform shows no cursor
// shapes, so the kind is only stored.
// Threads: the browser's thread only.
#pragma once

// The cursor kinds: 0 to 7 the steering sectors (0 above the centre, 2 left,
// 4 below, 6 right), 8 busy, 12 the default view cursor, 13 no cursor, 14
// "no change", 26 the client's shape; 38 the last kind.
enum CURSOR_TYPE : int {
  CURSOR_SECTOR_0 = 0,
  CURSOR_ARROW = 8,
  CURSOR_VIEW = 12,
  CURSOR_HIDDEN = 13,
  CURSOR_NONE = 14,
  CURSOR_DRAW = 15,
  CURSOR_CLIENT = 26,
  CURSOR_LAST = 38,
};

class CMyCursor {
 public:
  static constexpr int kKindCount = CURSOR_LAST + 1;
  // The dead area is the ellipse of semi-axes width and height over this.
  static constexpr double kDeadAreaDivisor = 6;

  CMyCursor() = default;
  ~CMyCursor() = default;
  CMyCursor(const CMyCursor&) = delete;
  CMyCursor& operator=(const CMyCursor&) = delete;

  // Loads the shapes; the default kind 12, the last applied kind 14.
  void Init();
  // Stores the kind and applies its shape; 13 also hides the cursor; 14 and
  // kinds above 38 change nothing else.
  void SetCursor(CURSOR_TYPE kind);
  void SetCOMClientCursor(void* shape) { m_hClientCursor = shape; }
  // While hard, navigation does not change the kind.
  void SetHardCursor(CURSOR_TYPE kind) {
    m_bHardCursor = 1;
    m_Cursor = kind;
  }
  void ClrHardCursor() { m_bHardCursor = 0; }
  // The navigation input, each in [-1, 1]; third is always 0. Without force
  // or a steering button the inputs are 0. 1.
  int GetMouseInfo(double* pitchInput, double* yawInput, double* third, int force);
  // 1 when the (unforced) inputs are both 0.
  int IsInCenterDeadArea();
  // Applies the kind the mouse position asks for; inert while hidden.
  int SetViewCursor();
  // Shows the cursor again and ends left steering, then SetViewCursor.
  void ClearCursorClock();

  // The client size of the view the position lies in.
  void SetClientSize(int width, int height) {
    m_nClientWidth = width;
    m_nClientHeight = height;
  }

  CURSOR_TYPE m_Cursor = CURSOR_ARROW;
  int m_PrevCursor = CURSOR_NONE;
  int m_DefaultCursor = CURSOR_VIEW;
  // The shape applied last (null: the platform's empty cursor).
  void* m_hShown = nullptr;
  // The kind whose shape was applied last (-1: none yet).
  int m_nShownKind = -1;
  void* m_hCursor[kKindCount] = {};
  void* m_hClientCursor = nullptr;
  int m_bLeftSteering = 0, m_bMiddleSteering = 0, m_bOtherSteering = 0;
  int m_nMouseX = -1, m_nMouseY = -1;
  double m_dDeadAreaDivisor = kDeadAreaDivisor;
  int m_bHidden = 0;
  int m_bHardCursor = 0;

 private:
  int m_nClientWidth = 0, m_nClientHeight = 0;
};
