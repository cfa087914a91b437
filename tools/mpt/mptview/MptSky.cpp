/*
 * Turns sky arguments into a tMptSkyOptions and sets up the engine's sky object from it.
 * ParseMptSkyOption handles one option at a time and returns how many arguments it used; Start
 * then takes the filled options, stops at the first step that fails and returns the reason as
 * text. LoadPicture works on m_pSky, so Start calls it only once that is set. DrawView blanks both
 * picture paths before Start and loads its pictures through the engine interface instead.
 */
#include "tools/mpt/mptview/MptSky.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/render/gfx/GraphicsManager.h"
#include "engine/render/screen/LomixExternalTexture.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/render/sky/dome/SkyExternalImage.h"
#include "engine/render/sky/dome/SkyObj.h"
#include "tools/mpt/cli/ToolMessages.h"

namespace {

bool ParseSeconds(const char* text, int64_t* seconds) {
  // strtoll accepts a leading sign, so "-5" would otherwise come back as a time before 1970.
  if (!text || !*text || *text == '-' || *text == '+') return false;
  // strtoll reports overflow through errno but never clears it, so an old error would refuse a
  // good number.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *seconds = value;
  return true;
}

}  // namespace

int ParseMptSkyOption(int argc, char** argv, int i, tMptSkyOptions* options, std::string* error) {
  const std::string name = argv[i];
  if (name == "--sky") {
    options->enabled = true;
    return 1;
  }
  if (name != "--time" && name != "--sun" && name != "--moon") return 0;
  if (i + 1 >= argc) {
    *error = name + " needs a value";
    return -1;
  }
  const char* value = argv[i + 1];
  if (name == "--time") {
    if (!ParseSeconds(value, &options->time)) {
      *error = std::string("--time takes whole seconds from 0 (0 is now), not ") + value;
      return -1;
    }
  } else {
    (name == "--sun" ? options->sunPng : options->moonPng) = value;
  }
  return 2;
}

// Defined here, where the picture classes are complete, because the header only declares them and
// unique_ptr must be able to delete them.
CMptSky::CMptSky() = default;
CMptSky::~CMptSky() = default;

std::string CMptSky::Start(CLomixObjectsManager* objects, const tMptSkyOptions& options) {
  if (!options.enabled) return "";
  m_pSky = objects ? dynamic_cast<CSkyObj*>(objects->CreateVisualObject(kVisualSky)) : nullptr;
  if (!m_pSky) return "the engine makes no sky";
  if (m_pSky->SetSky(1) == 0) return "the engine does not allow a sky";
  m_pSky->SetSkyColor(kSkyBgr);
  m_pSky->SetFogColor(kFogBgr);
  // Both bodies get the time even without a picture, as the light below is placed from the sun's
  // direction.
  for (int body : {kSkySun, kSkyMoon}) m_pSky->SetPlanetTime(options.time, body);
  if (!options.sunPng.empty()) {
    const std::string problem = LoadPicture(options.sunPng, kSkySun, "sun");
    if (!problem.empty()) return problem;
  }
  if (!options.moonPng.empty()) {
    const std::string problem = LoadPicture(options.moonPng, kSkyMoon, "moon");
    if (!problem.empty()) return problem;
  }
  // White light from the sun's place of the moment.
  m_pSky->SetLight(1, 1, 1, 0);
  double sun[3];
  m_pSky->BodyDirection(kSkySun, sun);
  if (g_pGraphicsManager) g_pGraphicsManager->SetLightPosition(sun[0], sun[1], sun[2]);
  return "";
}

std::string CMptSky::LoadPicture(const std::string& path, int body, const char* what) {
  const std::string head = std::string("cannot read the ") + what + " picture " + path + ": ";
  const std::string problem = mpttool::FileProblem(path);
  if (!problem.empty()) return head + problem;
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  auto picture = std::make_unique<CLomixExternalTexture>();
  int width = 0, height = 0;
  const int result = picture->Load(bytes.data(), static_cast<unsigned int>(bytes.size()), &width, &height);
  if (result == LOMIX_ERR_LOAD_FAILED) return head + "not a readable PNG";
  if (result != 0) return head + "no texture for it";
  // The image takes a raw pointer to the picture, which stays valid because moving the unique_ptr
  // hands over ownership without moving the texture itself.
  m_pImages[body] = std::make_unique<CSkyExternalImage>(picture.get());
  m_pPictures[body] = std::move(picture);
  m_pSky->SetPlanetImage(m_pImages[body].get(), body);
  return "";
}
