// The optional 2D graphics library's state. The library is never initialised
// on this platform: the engine opens and closes each project with
// INITDYNGDIPLUS/UNINITDYNGDIPLUS and draws into terrain blocks without it.
#pragma once

class dynGdiPlus {
 public:
  // Clears the have-library flag unless the library is initialised.
  dynGdiPlus();
  // Clears the initialised flag.
  ~dynGdiPlus();
  dynGdiPlus(const dynGdiPlus&) = delete;
  dynGdiPlus& operator=(const dynGdiPlus&) = delete;

  // Always false here.
  static bool IsGdiPlusInit();
  // The have-library flag: set at load, cleared by INITDYNGDIPLUS.
  static bool HaveLibrary();
  // Sets the flags and the marker back to their state at load (for tests).
  static void ResetForTest();
};

// Creates the per-project marker once and clears the have-library flag.
void INITDYNGDIPLUS();
// Frees the marker.
void UNINITDYNGDIPLUS();
// Clears the have-library flag.
void GDIPLUSINIT();
