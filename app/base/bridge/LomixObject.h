// CLomixObject: the base of the bridges that link one scene object to one
// engine object (a model, a label, a vector primitive, a threat dome), and
// CLomixCallback, through which such a bridge tells its scene object that
// the engine instance it stands for was created, replaced or removed.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/Lomix.h"

class CLomixCallback {
 public:
  virtual ~CLomixCallback() = default;
  virtual void fLomixCallback(void* oldInstance, void* newInstance) = 0;
};

class CLomixObject : public CLomix {
 public:
  // Keeps the callback (not owned; may be null).
  explicit CLomixObject(CLomixCallback* callback) : m_pCallback(callback) {}

  virtual bool SetPosition(double x, double height, double y) = 0;
  virtual bool SetOrientation(double yaw, double pitch, double roll) = 0;
  virtual bool Scale(double scale) = 0;
  virtual bool Show(int show) = 0;
  virtual void* GetInstance() const = 0;
  // Reports a created (old null), replaced or removed (new null) instance:
  // to the callback when there is one, else the new instance's user data is
  // cleared; the render window forgets the old instance as the object under
  // the cursor.
  virtual void InstaceChanged(void* oldInstance, void* newInstance);
  // Without an engine instance these two, like every operation of the
  // object bridges, set the last result to 1 and return false without
  // calling the engine.
  virtual bool SetMinMaxVisibilityDistance(double min, double max);
  // ORs bits into the instance's object parameter word (on) or clears them.
  virtual bool SetObjectParam(unsigned long bits, int on);
  virtual void* Detach() { return nullptr; }

 protected:
  // True (last result 1) when the bridge has no engine instance.
  bool NoInstance();

  int m_bVisible = 0;
  double m_LastPosition[3] = {0, 0, 0};
  double m_dScale = 0;
  CLomixCallback* m_pCallback = nullptr;
};
