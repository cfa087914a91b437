// A picture of the sky (the sun, the moon, a lens-flare element) as the sky
// object uses it: a texture it can make current before drawing its quad,
// whose coordinates (0, 0) to (1, 1) cover the whole picture, first row at
// the top. The sky does not own its pictures; whoever loads them keeps them
// alive while they are set.
// Threads: the browser's thread, with the drawing context current.
#pragma once

class CSkyImage {
 public:
  virtual ~CSkyImage() = default;
  // Enables texturing with this picture; 0, or a render-device error code.
  virtual int Bind() = 0;
};
