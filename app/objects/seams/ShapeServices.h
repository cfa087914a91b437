// The seam through which the scene objects reach the primitive shapes,
// which lie above this layer: the table of shape creators, one per
// (stream code, shape kind) row (1000 flat shapes, 2000 solid shapes), the
// 2D/3D split of the project writer, a shape's initialisation, the compass
// rectangle and the layer label of a polygon. The shape issues register
// their rows and install the services; an unregistered row makes nothing,
// and the default services answer as an application without shapes.
//
// Installing keeps the pointer, not the object: the installer keeps it alive
// until it installs null (which restores the default).
// Threads: the browser's thread only.
#pragma once

#include "wximpl/base/Win32Types.h"
#include "wximpl/string/String.h"

class CMoveable2;

// A new, unregistered shape made with the tree kind (1 from project
// records, 0 from the page's creation calls).
using ShapeCreator = CMoveable2* (*)(int treeKind);

class IShapeServices {
 public:
  virtual ~IShapeServices() = default;
  // Whether the object is a shape, and whether a solid one (written to the
  // 3D_PRIMITIVES section).
  virtual bool IsShape(CMoveable2* /*object*/) { return false; }
  virtual bool IsSolidShape(CMoveable2* /*object*/) { return false; }
  // Initialises a new shape (line colour, fill opacity, fill colour, height
  // type, group, name as given, even empty); 0 on success.
  virtual int InitShape(CMoveable2* /*shape*/, COLORREF /*line*/, double /*fillOpacity*/, COLORREF /*fill*/,
                        int /*heightType*/, int /*group*/, const CString& /*name*/) {
    return static_cast<int>(0x80000000u);
  }
  // Sets the corner angle of a rectangle-based shape (the flat rectangle
  // and the solids built on it, the box among them) in degrees; other
  // objects are left alone.
  virtual void SetCornerAngle(CMoveable2* /*shape*/, double /*degrees*/) {}
  // Makes and registers a rectangle; 0 with the rectangle, 0x80000000 when
  // it cannot be made.
  virtual int ComCreateRectangle(double /*x*/, double /*y*/, double /*height*/, double /*width*/, double /*depth*/,
                                 COLORREF /*line*/, double /*fillOpacity*/, COLORREF /*fill*/, int /*heightType*/,
                                 int /*group*/, const CString& /*name*/, CMoveable2** rectangle) {
    if (rectangle) *rectangle = nullptr;
    return static_cast<int>(0x80000000u);
  }
  // Gives the compass rectangle its look: no outline, the picture as its
  // texture turned by rotation degrees, drawn.
  virtual void DressCompass(CMoveable2* /*rectangle*/, const CString& /*texture*/, double /*rotation*/) {}
  // The polygon under polygonId attaches (1) or detaches (0) the engine
  // instance of the layer label it carries; 0 when there is no such
  // polygon.
  virtual int AttachLayerLabel(unsigned long /*polygonId*/, int /*attach*/) { return 0; }
};

// The installed services, or the defaults; never null.
IShapeServices& ShapeServices();
void InstallShapeServices(IShapeServices* services);

// The creator table: register (or, with null, remove) the creator of one
// row. Codes other than 1000 and 2000 are refused (false).
bool RegisterShapeCreator(int code, int kind, ShapeCreator creator);
// A new shape of the row; null when the row has no creator.
CMoveable2* CreateShape(int code, int kind, int treeKind);
// Empties the table (tests).
void ResetShapeCreators();
