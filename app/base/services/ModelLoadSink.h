// The seam through which the model bridge tells the scene object that owns
// a model instance that the model's loading completed. The scene objects'
// store, which sits above this layer, installs it; until then none is
// installed and a completed load tells nobody.
// Threads: the browser's thread only.
#pragma once

class IModelLoadSink {
 public:
  virtual ~IModelLoadSink() = default;
  // The loading of a model ended with code (0 loaded); instance is the
  // engine's loadable the report names.
  virtual void ModelLoaded(void* instance, int code) = 0;
};

// The installed sink, or null.
IModelLoadSink* ModelLoadSink();
// Installs a sink (kept by pointer until null is installed).
void InstallModelLoadSink(IModelLoadSink* sink);
