// The shared default label: a hidden, empty text label that exists while a
// project is open (g_DefaultLabel); the label bridge compares engine
// instances with it. The bridge holds it through IDefaultLabel, so the scene
// objects' text label, which sits above this layer, can stand behind it.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/LomixLabel.h"

class IDefaultLabel {
 public:
  virtual ~IDefaultLabel() = default;
  // The engine label it stands for (null when it has none).
  virtual void* GetLomixInstance() const = 0;
  // Gives up the engine label and returns it (the caller removes it).
  virtual void* Detach() = 0;
};

// Its least form: a hidden engine text label with an empty text, made at
// construction through a label bridge. Without an engine label (the engine
// refused it) it stands for nothing.
class CDefaultLabel : public IDefaultLabel {
 public:
  CDefaultLabel();
  ~CDefaultLabel() override;
  CDefaultLabel(const CDefaultLabel&) = delete;
  CDefaultLabel& operator=(const CDefaultLabel&) = delete;

  void* GetLomixInstance() const override { return m_Label.GetInstance(); }
  void* Detach() override;

 private:
  CLomixLabel m_Label{nullptr};
};

// The shared default label, or null while no project is open.
extern IDefaultLabel* g_DefaultLabel;

// The maker of the shared default label: the scene objects install one that
// makes a real text label; without one (null) it is CDefaultLabel.
using DefaultLabelMaker = IDefaultLabel* (*)();
void SetDefaultLabelMaker(DefaultLabelMaker maker);
IDefaultLabel* MakeDefaultLabel();
