// CMptSky: the sky of a view that mptview draws, from its options (--sky,
// --time SECONDS, --sun IMAGE.png, --moon IMAGE.png). Start makes the sky's
// visual object through the objects manager (the sky's maker must be
// installed), switches it on, gives it a clear day's sky colour and a hazy
// band colour, sets the time of its sun and moon and their pictures, and
// lights the scene from the sun, so that the band glows towards the sun and
// the halo shows around it. A body without a picture is not drawn.
//
// CMptSky owns the pictures: keep it alive while the objects manager draws
// the sky.
// Threads: the tool's thread, with the engine's drawing context current.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CLomixExternalTexture;
class CLomixObjectsManager;
class CSkyExternalImage;
class CSkyObj;

struct tMptSkyOptions {
  bool enabled = false;
  int64_t time = 0;     // seconds since 1970-01-01 UTC; 0 is now
  std::string sunPng;   // empty: no sun picture
  std::string moonPng;  // empty: no moon picture
};

// Reads the sky's option at argv[i] (--sky, --time SECONDS, --sun IMAGE.png,
// --moon IMAGE.png) into the options: the number of arguments it took, 0
// when argv[i] is not a sky option, -1 with the reason in error when its
// value is missing or bad (SECONDS is a whole number from 0, 0 for now).
int ParseMptSkyOption(int argc, char** argv, int i, tMptSkyOptions* options, std::string* error);

class CMptSky {
 public:
  // The colours the view's sky gets, as the engine takes them (0x00BBGGRR).
  static constexpr unsigned long kSkyBgr = 0x00D09060;  // a clear day's blue
  static constexpr unsigned long kFogBgr = 0x00F0E8E0;  // the haze along the horizon

  CMptSky();
  ~CMptSky();
  CMptSky(const CMptSky&) = delete;
  CMptSky& operator=(const CMptSky&) = delete;

  // Sets the sky up on the objects manager for the options (nothing when
  // they leave it off). "" on success, else why not, for example "cannot
  // read the sun picture sun.png: no such file".
  std::string Start(CLomixObjectsManager* objects, const tMptSkyOptions& options);
  // The sky set up by Start; null before, or when the options leave it off.
  CSkyObj* Sky() const { return m_pSky; }

 private:
  std::string LoadPicture(const std::string& path, int body, const char* what);

  CSkyObj* m_pSky = nullptr;
  std::unique_ptr<CLomixExternalTexture> m_pPictures[2];
  std::unique_ptr<CSkyExternalImage> m_pImages[2];
};
