// CLomixPrimitive: links one scene shape (a polyline, polygon, circle, arc,
// building, gradient) to one engine primitive. It adds, moves, styles,
// textures and removes the primitive, converts heights between the
// application's two conventions before they reach the engine, and can break
// long lines into short pieces that follow the earth (BreakLines).
// CLomixPrimitiveVectors is the variant the shapes own: it adds an indexed
// vector and a pivot mode in which distances and directions are planar.
//
// Heights: above -4,000,000 an ordinary height in metres; below it a height
// above the terrain minus 8,000,000 (the engine's ground mark). Points are
// triples (x, height, y).
// Threads: the browser's thread only.
#pragma once

#include "app/base/bridge/LomixObject.h"
#include "engine/core/lomix/Lomix.h"
#include "wximpl/string/String.h"

class CLomixPrimitive : public CLomixObject {
 public:
  CLomixPrimitive(CLomixCallback* callback, int groundRelative, int offsetHeights);
  ~CLomixPrimitive() override;
  CLomixPrimitive(const CLomixPrimitive&) = delete;
  CLomixPrimitive& operator=(const CLomixPrimitive&) = delete;

  // Converts the heights of count points in place to the bridge's
  // convention: ground-marked for a ground-relative bridge, plain otherwise.
  virtual void CustomizeHeight(int count, double* points);
  // The engine's code, not through the funnel.
  virtual int SetPivot(double x, double height, double y);
  virtual int MovePosition(double dx, double dheight, double dy);
  virtual bool SetDrawingMode(int mode);
  virtual bool RotateMat(double matrix[3][3]);
  virtual bool SetFillMode(int mode);
  virtual bool SetOutlineColor(double r, double g, double b, double a);
  virtual bool SetFillColor(double r, double g, double b, double a);
  virtual bool SetLineWidth(double width);
  virtual bool SetLineBackColor(double r, double g, double b, double a);
  virtual bool SetLinePattern(unsigned long pattern);
  virtual bool SetVisible(int) { return true; }
  virtual bool SetOrder(double order);
  // Failures are returned without a message.
  virtual bool AddVector(int count, double* points, int closed, int spline);
  virtual bool AddBuilding(int count, double* points);
  // The engine's warnings 22000 to 22200 count as success.
  virtual bool AddBuildingMesh2(int faceCount, LomixFaceMaterial2** faces, int vertexCount, double* vertices,
                                int indexCount, unsigned short* indices, int uvCount, double* uvs, double* pivot);
  virtual bool AddIndexedBuilding(int count, double* points, int n, int* indices1, int* indices2);
  virtual bool AddCircle(double* centre, double radius, int flag);
  // An arc of the given radius between two angles (radians). The engine's
  // arc has no place for value; it is accepted for the shapes' sake.
  virtual bool AddArc(double* centre, double radius, double startAngle, double endAngle, double value, int flag);
  virtual bool AddPoint(double* point, int flag);
  virtual bool BuildingSetWallColor(int wall, double r, double g, double b, double a);
  virtual bool BuildingSetWallTexture(int wall, void* texture);
  // A height-coloured gradient with palette 1 to 8 (any other number: no
  // colour table). Failures are returned without a message.
  virtual bool AddVectorGradient(int count, double* points, int closed, int palette, int contourInt,
                                 double contourValue, unsigned char opacity);
  virtual bool SetTexture(CString file, double tileU, double tileV, int negate, double value);
  virtual bool SetGeoTexture(CString file, double tileU, double tileV, int negate, double value, char* source,
                             char* p1, char* p2, char* p3, char* p4, char* p5, char* p6, char* p7, int flag,
                             int* pluginId, CString& text, int kind, double scale, double offset);
  // The engine's integer; 0 on failure. name: the engine's text from its
  // first "|" or "]" on, whole when it begins with "<".
  virtual int GetTextureGeoInfo(double& a, double& b, double& c, double& d, CString& name);
  // Removes the primitive (the engine's answer is not looked at).
  virtual void Destroy();
  virtual double InternalDist(double x1, double y1, double x2, double y2);
  virtual double InternalDist3(double x1, double h1, double y1, double x2, double h2, double y2);
  virtual int GeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* elevation,
                     double* heading);
  virtual int GeoMove(double* x, double* h, double* y, double elevation, double* heading, double a3, double d1,
                      double d2, double distance);
  virtual bool Create(int count, double* points, int count1, unsigned short* indices1, int count2,
                      unsigned short* indices2) = 0;
  virtual void ResetPivotFlag() = 0;

  // The engine's code, not through the funnel.
  virtual int SetPositionCode(double x, double height, double y);
  bool SetPosition(double x, double height, double y) override { return SetPositionCode(x, height, y) == 0; }
  bool SetOrientation(double yaw, double pitch, double roll) override;
  bool Scale(double scale) override;
  bool Show(int show) override;
  void* GetInstance() const override { return m_pPrimitive; }
  void* Detach() override;

  // Densifies a line: each segment of length L gets floor(L / 200) + 1
  // pieces (at most 21; one when L is not a finite number) that follow the
  // earth, and an open line keeps its last point. Fewer than two points give
  // nothing. The output is new[]-allocated (null when empty); the caller
  // deletes it.
  void BreakLines(int count, const double* points, int closed, int* outCount, double** outPoints);

  // Set by the owning shape when its vectors are to be densified.
  int m_bBreakLines = 0;

 protected:
  // Reports the new primitive; true.
  bool Created();

  void* m_pPrimitive = nullptr;
  int m_bGroundRelative = 0;
  int m_bOffsetHeights = 0;
};

class CLomixPrimitiveVectors : public CLomixPrimitive {
 public:
  CLomixPrimitiveVectors(CLomixCallback* callback, int groundRelative, int offsetHeights, int pivotMode);

  void CustomizeHeight(int count, double* points) override;
  // Through the funnel: 0 on success, which sets the pivot once (in pivot
  // mode the engine primitive's pivot mode is switched on).
  int SetPivot(double x, double height, double y) override;
  double InternalDist(double x1, double y1, double x2, double y2) override;
  double InternalDist3(double x1, double h1, double y1, double x2, double h2, double y2) override;
  int GeoAim(double x1, double h1, double y1, double x2, double h2, double y2, double* elevation,
             double* heading) override;
  int GeoMove(double* x, double* h, double* y, double elevation, double* heading, double a3, double d1, double d2,
              double distance) override;
  // An indexed vector: triangle indices and edge index pairs.
  bool Create(int count, double* points, int count1, unsigned short* indices1, int count2,
              unsigned short* indices2) override;
  void ResetPivotFlag() override { m_bPivotSet = 0; }
  int IsPivotSet() const { return m_bPivotSet; }

 private:
  int m_bPivotMode = 0;
  int m_bPivotSet = 0;
};
