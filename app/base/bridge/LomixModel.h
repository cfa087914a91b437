// CLomix3D: links one scene object (a static model, a vehicle, an object
// with a 3D shape) to one engine model: it loads a model file (or names a
// stream or capture source), adds the model at a position, orientation and
// scale, moves, turns, scales, shows and hides it, reads its world box and
// exposure, collects the names of the textures the model loaded, and
// removes and unloads it. It also receives the engine's two loading
// callbacks.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/LomixObject.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/containers/LFCCArray.h"
#include "wximpl/string/String.h"

class CLomix3D : public CLomixObject {
 public:
  explicit CLomix3D(CLomixCallback* callback);
  CLomix3D(CLomixCallback* callback, CString path, double scale, double x, double height, double y, double yaw,
           double pitch, double roll);
  ~CLomix3D() override;
  CLomix3D(const CLomix3D&) = delete;
  CLomix3D& operator=(const CLomix3D&) = delete;

  // Removes the previous model, loads path (flag and kind go to the
  // engine's load) and adds it placed, turned, scaled and shown. A load
  // failure is reported once per file name for the process.
  bool Create(CString path, double scale, double x, double height, double y, double yaw, double pitch, double roll,
              int flag, int kind);
  // Removes the instance and unloads its type; true without an instance.
  bool Destroy();

  bool SetPosition(double x, double height, double y) override;
  bool SetOrientation(double yaw, double pitch, double roll) override;
  bool Scale(double scale) override;
  bool Show(int show) override;
  void GetPosition(double& x, double& height, double& y);
  void GetOrientation(double& yaw, double& pitch, double& roll);
  bool GetWorldBox(_LomixVec* min, _LomixVec* max);
  bool GetExposureTime(double* seconds);
  bool ResetExposureTime();
  bool GetTextures(CMyArray<CString>& names);
  void AddTexture(CString name);
  void* GetInstance() const override { return m_pInstance; }
  const CString& GetFileName() const { return m_FileName; }

  // The engine's callbacks. The load report gives the engine's loadable (the
  // loaded model) with the load's code (0 loaded) to the model-load sink,
  // and logs a failure.
  static void ObjectLoadCallback(void* instance, int, int, int code, char* fileName);
  static void TextureCallback(char*, char* name);

  // The bridge whose model is being loaded (the texture callback's target);
  // null otherwise.
  static CLomix3D* m_pLomix3D;
  // The file names of models that failed to load and were reported.
  static CMyArray<CString> m_BadXFiles;

 private:
  void* m_pInstance = nullptr;
  double m_Orientation[3] = {0, 0, 0};
  CString m_FileName;
  CMyArray<CString> m_Textures;
};

// Whether a failure reported by the loading-completed callback is logged.
extern int g_bShowObjectLoadFailMessage;
