// The labels' rows in the object factory (text labels for label kind 0,
// picture labels for kinds 1 and 2) and the maker of the engine bridge's
// shared default label, a hidden text label with an empty text.
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/DefaultLabel.h"
#include "app/objects/labels/TextLabel2.h"

// Registers both label families and installs the default label's maker.
void RegisterLabelFamilies();

// The shared default label as a real text label: hidden, with an empty
// text, its engine errors silenced (a project opens without it when the
// engine refuses it).
class CDefaultTextLabel : public IDefaultLabel {
 public:
  CDefaultTextLabel();
  ~CDefaultTextLabel() override;
  CDefaultTextLabel(const CDefaultTextLabel&) = delete;
  CDefaultTextLabel& operator=(const CDefaultTextLabel&) = delete;

  void* GetLomixInstance() const override { return Instance(); }
  void* Detach() override;
  CTextLabel2& Label() { return m_Label; }

 private:
  void* Instance() const { return const_cast<CTextLabel2&>(m_Label).LomixLabel().GetInstance(); }

  CTextLabel2 m_Label;
};
