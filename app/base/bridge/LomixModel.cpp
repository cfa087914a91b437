#include "app/base/bridge/LomixModel.h"

#include "app/base/bridge/LomixEntries.h"
#include "app/base/services/ModelLoadSink.h"
#include "app/base/shared/Messages.h"
#include "app/base/shared/Paths.h"
#include "platform/log/Log.h"

CLomix3D* CLomix3D::m_pLomix3D = nullptr;
CMyArray<CString> CLomix3D::m_BadXFiles;
int g_bShowObjectLoadFailMessage = 1;

namespace {

// The string-table messages of a model that fails to load.
constexpr unsigned kUnreadableModel = 20138;
constexpr unsigned kNotAModel = 20150;
constexpr unsigned kModelNotLoaded = 57934;
constexpr unsigned kNewerGraphicsCard = 57898;
// The engine's load codes with their own message.
constexpr unsigned kUnreadableCodeA = 0x88760359u, kUnreadableCodeB = 0x88760313u;
constexpr unsigned kNotAModelCode = 0x88760314u;
constexpr int kFileKindCode = 20033;
// The graphics library ids whose failures mention the graphics card.
constexpr int kCardLibraries = 0x2 | 0x8;

bool CardLibrary() {
  int id = 0;
  Lx().GetActiveGraphicLib(&id);
  return (id & kCardLibraries) != 0;
}

// A media stream address (the prefixes the video objects count as streams)
// or a capture source: handed to the engine whole.
bool IsSourceName(const CString& path) {
  static constexpr const char* kPrefixes[] = {"mms://",  "mmsh://",      "axrtpm:/",     "axrtpu:/",
                                              "axrtsp:/", "axrtsphttp:/", "axmpeghttp:/", "axsdp:/",
                                              "external:", "capture:"};
  CString lower = path;
  lower.MakeLower();
  for (const char* prefix : kPrefixes)
    if (lower.Find(prefix) == 0) return true;
  return false;
}

// Clears the texture callback's target on every way out of a load, so that
// no later load can reach a bridge that is gone or failed.
class CLoadTarget {
 public:
  explicit CLoadTarget(CLomix3D* bridge) { CLomix3D::m_pLomix3D = bridge; }
  ~CLoadTarget() { CLomix3D::m_pLomix3D = nullptr; }
  CLoadTarget(const CLoadTarget&) = delete;
  CLoadTarget& operator=(const CLoadTarget&) = delete;
};

}  // namespace

CLomix3D::CLomix3D(CLomixCallback* callback) : CLomixObject(callback) { m_bVisible = 1; }

CLomix3D::CLomix3D(CLomixCallback* callback, CString path, double scale, double x, double height, double y,
                   double yaw, double pitch, double roll)
    : CLomix3D(callback) {
  Create(path, scale, x, height, y, yaw, pitch, roll, 1, 1);
}

CLomix3D::~CLomix3D() {
  if (m_pLomix3D == this) m_pLomix3D = nullptr;
  Destroy();
}

bool CLomix3D::Create(CString path, double scale, double x, double height, double y, double yaw, double pitch,
                      double roll, int flag, int kind) {
  if (!Destroy()) return false;
  CString folder = path;
  CString file;
  if (!IsSourceName(path)) {
    folder = OvGetPath(path);
    if (!folder.IsEmpty() && folder.GetAt(folder.GetLength() - 1) == '/') folder = folder.Left(folder.GetLength() - 1);
    if (!folder.IsEmpty() && folder.GetAt(folder.GetLength() - 1) == '\\')
      folder = folder.Left(folder.GetLength() - 1);
    file = OvGetFileName(path);
    if (file.IsEmpty()) return false;
  }
  void* type = nullptr;
  int code = 0;
  {
    CLoadTarget target(this);
    TryLomix(Lx().SetLoadingCompletedCallBack(ObjectLoadCallback));
    TryLomix(Lx().SetTextureLoadingCallBack(TextureCallback));
    code = Lx().D3DLoad(&type, folder, file, kind, flag);
  }
  m_nLastResult = code;
  if (code != 0) {
    // A stream address has no file part: its message names, and the list of
    // reported failures keeps, the whole address, so the warning says what
    // failed and one failing stream does not silence every other.
    const CString name = file.IsEmpty() ? path : file;
    bool reported = false;
    for (int i = 0; i < m_BadXFiles.GetSize() && !reported; ++i) reported = m_BadXFiles[i].Compare(name) == 0;
    if (!reported) {
      CString message;
      if (unsigned(code) == kUnreadableCodeA || unsigned(code) == kUnreadableCodeB) {
        message.Format(kUnreadableModel, (const char*)name);
      } else if (code == kFileKindCode || unsigned(code) == kNotAModelCode) {
        message.Format(kNotAModel, (const char*)name);
      } else if (CardLibrary()) {
        CString text;
        text.Format(kNotAModel, (const char*)name);
        message.Format("%s\nError code: %d", (const char*)text, code);
      } else {
        message.Format("Error loading 3D Model \"%s\".\nError code: %d", (const char*)name, code);
      }
      OvWarningMessage(message, 32);
      m_BadXFiles.Add(name);
    }
    m_pInstance = nullptr;
    return false;
  }
  bool added = false;
  bool ok = TryLomix(Lx().D3DAdd(&m_pInstance, type)) == 0;
  added = ok;
  ok = ok && SetPosition(x, height, y);
  ok = ok && SetOrientation(yaw, pitch, roll);
  ok = ok && Scale(scale);
  ok = ok && Show(1);
  if (!ok) {
    const int failure = m_nLastResult;
    TryLomix(Lx().D3DUnload(type));
    if (added) TryLomix(Lx().D3DRemove(m_pInstance));
    m_pInstance = nullptr;
    m_nLastResult = failure;
    return false;
  }
  InstaceChanged(nullptr, m_pInstance);
  m_FileName = path;
  return true;
}

bool CLomix3D::Destroy() {
  if (m_pInstance == nullptr) return true;
  void* type = nullptr;
  const bool haveType = TryLomix(Lx().D3DGetObject(m_pInstance, &type)) == 0;
  InstaceChanged(m_pInstance, nullptr);
  if (TryLomix(Lx().D3DRemove(m_pInstance)) != 0) return false;
  m_pInstance = nullptr;
  m_FileName.Empty();
  m_Textures.RemoveAll();
  m_LastPosition[0] = m_LastPosition[1] = m_LastPosition[2] = 0;
  m_Orientation[0] = m_Orientation[1] = m_Orientation[2] = 0;
  m_dScale = 0;
  m_bVisible = 1;
  if (!haveType) return false;
  return TryLomix(Lx().D3DUnload(type)) == 0;
}

bool CLomix3D::SetPosition(double x, double height, double y) {
  if (NoInstance()) return false;
  if (TryLomix(Lx().D3DPosition(m_pInstance, x, height, y)) != 0) return false;
  m_LastPosition[0] = x;
  m_LastPosition[1] = height;
  m_LastPosition[2] = y;
  return true;
}

bool CLomix3D::SetOrientation(double yaw, double pitch, double roll) {
  if (NoInstance()) return false;
  if (TryLomix(Lx().D3DRotateAngle(m_pInstance, pitch, yaw, roll)) != 0) return false;
  m_Orientation[0] = yaw;
  m_Orientation[1] = pitch;
  m_Orientation[2] = roll;
  return true;
}

bool CLomix3D::Scale(double scale) {
  if (NoInstance()) return false;
  if (TryLomix(Lx().D3DScale(m_pInstance, scale, scale, scale)) != 0) return false;
  m_dScale = scale;
  return true;
}

bool CLomix3D::Show(int show) {
  if (NoInstance()) return false;
  if (TryLomix(Lx().D3DSetVisible(m_pInstance, show)) != 0) return false;
  m_bVisible = show;
  return true;
}

void CLomix3D::GetPosition(double& x, double& height, double& y) {
  if (NoInstance()) return;
  x = m_LastPosition[0];
  height = m_LastPosition[1];
  y = m_LastPosition[2];
}

void CLomix3D::GetOrientation(double& yaw, double& pitch, double& roll) {
  if (NoInstance()) return;
  yaw = m_Orientation[0];
  pitch = m_Orientation[1];
  roll = m_Orientation[2];
}

bool CLomix3D::GetWorldBox(_LomixVec* min, _LomixVec* max) {
  if (NoInstance()) return false;
  return TryLomix(Lx().D3DGetWorldBox(m_pInstance, min, max)) == 0;
}

bool CLomix3D::GetExposureTime(double* seconds) {
  return TryLomix(Lx().D3DGetExposureTime(m_pInstance, seconds)) == 0;
}

bool CLomix3D::ResetExposureTime() { return TryLomix(Lx().D3DResetExposureTime(m_pInstance)) == 0; }

bool CLomix3D::GetTextures(CMyArray<CString>& names) {
  if (NoInstance()) return false;
  names = m_Textures;
  return true;
}

void CLomix3D::AddTexture(CString name) { m_Textures.Add(name); }

// The engine calls this only when a model's download has ended, and always
// with 0 as its second argument; reading that argument as "completed" would
// never tell the owner, so every report counts as the end of the load.
void CLomix3D::ObjectLoadCallback(void* instance, int, int, int code, char* fileName) {
  if (code != 0 && g_bShowObjectLoadFailMessage) {
    // Messages posted to the main window are not delivered on this
    // platform: the text goes to the log and nothing is allocated for it.
    CString message;
    message.Format(kModelNotLoaded, fileName != nullptr ? fileName : "");
    if (CardLibrary()) message += "\n" + CString(kNewerGraphicsCard);
    OrvLog("%s", (const char*)message);
  }
  if (IModelLoadSink* sink = ModelLoadSink()) sink->ModelLoaded(instance, code);
}

void CLomix3D::TextureCallback(char*, char* name) {
  if (m_pLomix3D != nullptr && name != nullptr) m_pLomix3D->AddTexture(name);
}
