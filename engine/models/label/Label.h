// CLabel: a picture (an image, or a text drawn into one) anchored at a point of
// the world, drawn facing the screen or standing in the world; an engine
// primitive that its label manager (LabelObj) files per object tile.
//
// This holds what the objects manager reads when it removes a label: which
// picture the label shows and who releases it. The picture is either an
// animated type taken from the loadable-type registry (m_pAnimType) or a
// private texture (m_pTexture); the private slot may instead hold a registry
// type (m_pTextureType, with m_bTextureIsType set).
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/objects/primitive/Primitive.h"

class CLomixLoadable;
class CLomixTexture;

class CLabel : public CPrimitive {
 public:
  CLabel() = default;

  // Shows or hides the label and the object attached to it.
  int Show(int show) override;

  CLomixTexture* m_pTexture = nullptr;        // the private texture
  CLomixLoadable* m_pAnimType = nullptr;      // the registry picture
  CLomixLoadable* m_pTextureType = nullptr;   // a registry type in the private slot
  int32_t m_bOwnsPicture = 0;                 // the label releases its picture
  int32_t m_bTextureIsType = 0;               // the private slot holds m_pTextureType
  CWorldObject* m_pAttached = nullptr;        // shown and hidden with the label
};
