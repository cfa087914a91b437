// CVideoType: what a video file or stream loads as. The engine decodes no
// video on this platform, so the type keeps only the address it stands for;
// the objects made from it (CVideoObject) show where the video would be
// projected from: the camera line and the projector.
//
// A name is a video when it is a stream or capture address (a folder that
// holds a scheme, "capture:" or "external:", with no file name), or a file
// whose extension is one of the common video containers. A local file must
// exist; an address on a server is taken as it stands (nothing is fetched).
//
// Threads: the browser's thread only.
#pragma once

#include "engine/streaming/loadable/LomixLoadable.h"

// The kind of a video type (GetKind).
constexpr tLoadableType LOADABLE_VIDEO = 14;

class CVideoType : public CLomixLoadable {
 public:
  CVideoType(const char* folder, const char* name);
  int Refresh() override { return 0; }
  int GetMediaKind() const override { return kMediaVideo; }
};

// Whether folder and name (as the model family's load receives them) name a
// video: 1 or 0. Null texts count as empty.
int IsVideoName(const char* folder, const char* name);

// Loads the video type for folder and name into *type: 0; 20005 for a null
// output; 40210 when a local video file does not exist.
int LoadVideoType(void** type, const char* folder, const char* name);
