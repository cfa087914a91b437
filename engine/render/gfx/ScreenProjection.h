// What vertex objects need of the graphics manager when they draw: the pixel
// projection for screen vertices and the camera's projection and model-view
// matrices for 3D vertices. The OpenGL world provides both and hands itself
// to the render device it creates, which passes it to every vertex object.
// Threads: the browser's thread only.
#pragma once

class CScreenProjection {
public:
  virtual ~CScreenProjection() = default;
  // Loads the orthographic pixel projection and an identity model-view.
  virtual void SetOrthoProjection() = 0;
  // Loads the perspective projection and the camera's model-view again.
  virtual int RestoreMatrices() = 0;
};
