#include "app/base/services/ModelLoadSink.h"

namespace {

// Set and read on the browser's thread only.
IModelLoadSink* g_sink = nullptr;

}  // namespace

IModelLoadSink* ModelLoadSink() { return g_sink; }

void InstallModelLoadSink(IModelLoadSink* sink) { g_sink = sink; }
