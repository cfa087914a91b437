// The rectangle's part of the shape seam: the corner angle of the
// rectangle-based shapes, the scripting creator of the rectangle and the
// look of the store's compass rectangle, and the initialisation of any
// shape (the threat dome's box among them). The other services answer as the
// seam's defaults do.
// Threads: the browser's thread only.
#pragma once

#include "app/objects/seams/ShapeServices.h"

class CRectShapeServices : public IShapeServices {
 public:
  int InitShape(CMoveable2* shape, COLORREF line, double fillOpacity, COLORREF fill, int heightType, int group,
                const CString& name) override;
  void SetCornerAngle(CMoveable2* shape, double degrees) override;
  int ComCreateRectangle(double x, double y, double height, double width, double depth, COLORREF line,
                         double fillOpacity, COLORREF fill, int heightType, int group, const CString& name,
                         CMoveable2** rectangle) override;
  void DressCompass(CMoveable2* rectangle, const CString& texture, double rotation) override;
};
