// The seam through which the model bridge tells the scene objects that a
// load they wait for has ended. The scene objects' store, which sits above
// this layer, installs it; until then none is installed and a completed
// load tells nobody.
// Threads: the browser's thread only. The engine reports a download's end
// (success or failure) from its once-a-frame hand-over on that thread,
// never from its download threads, so a sink changes its objects as every
// other change to them is made.
#pragma once

class IModelLoadSink {
 public:
  virtual ~IModelLoadSink() = default;
  // The loading ended with code (0 loaded). instance is what the engine's
  // report names: the loadable it brought (a model's or a picture's type),
  // or an engine instance. It may name neither an object nor a live
  // instance: a sink asks the engine, which refuses a handle of another
  // kind, and never casts it.
  virtual void ModelLoaded(void* instance, int code) = 0;
};

// The installed sink, or null.
IModelLoadSink* ModelLoadSink();
// Installs a sink (kept by pointer until null is installed).
void InstallModelLoadSink(IModelLoadSink* sink);
