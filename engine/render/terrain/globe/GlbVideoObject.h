// IGlbVideoObject: a video projected on the terrain, as the earth model uses
// it: its identifier (0 to 31), whether its frame covers a box, the
// projection of a vertex and of a hit point into its frame (u, v; the frame
// spans [-0.5, 0.5] in both), and whether it is active. The model's video
// list holds pointers to such objects.
//
// Threads: rendering thread only.
#pragma once

struct GlbBox;

class IGlbVideoObject {
 public:
  virtual ~IGlbVideoObject() = default;
  virtual int GetID() = 0;
  virtual int CoversBox(GlbBox* box) = 0;
  // (x, y, z) in the model's frame.
  virtual void ProjectVertex(double x, double y, double z, float* u, float* v) = 0;
  virtual void ProjectHit(const double* point, double* u, double* v) = 0;
  virtual int IsActive() = 0;
};
