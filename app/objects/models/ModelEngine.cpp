/*
 * Callers go through ModelEngine(), which hands out the installed table, or the engine's own while
 * the pointer is null.
 */
#include "app/objects/models/ModelEngine.h"

#include "engine/api/models/LomixModels.h"

namespace {

const tModelEngineCalls* s_pInstalled = nullptr;

}  // namespace

const tModelEngineCalls& ModelEngineOwnCalls() {
  // Filled by position, so the order must follow the struct's members; several share one
  // signature, and swapping those would still compile.
  static const tModelEngineCalls calls = {
      LomixD3DSetBestFitSize,       LomixD3DSetAnimationRate,    LomixVideoGetOriginalPosition,
      LomixVideoGetCurrentPosition, LomixCPTGetDataFormat,       LomixCPTGetHistogram,
      LomixCPTGetOriginalLocation,  LomixCPTSetAddObjectLimit,   LomixCPTSetHighQuality,
      LomixCPTSetMaxPointSize,      LomixCPTSetModelPalette,     LomixCPTSetParam3,
      LomixCPTSetPointSize,         LomixCPTSetQualityDiffHighMedium,
  };
  return calls;
}

const tModelEngineCalls& ModelEngine() { return s_pInstalled ? *s_pInstalled : ModelEngineOwnCalls(); }

void SetModelEngineCalls(const tModelEngineCalls* calls) { s_pInstalled = calls; }
