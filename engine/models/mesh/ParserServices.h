// tParserServices: what a model parser takes from the world it builds for:
// the light its faces are shaded by, the render device it makes drawing
// objects on, and the world's kind. A parser is handed a source of them when
// it is made and asks it as it builds; it reads no process-wide manager.
//
// The world manager may replace its graphics manager while a parser lives (a
// model file arrives frames after its parser was made), so a parser keeps the
// source, never the services of one moment.
//
// Threads: the browser's thread only (the source is asked there).
#pragma once

#include <functional>

class CGraphicsManager;
class CRenderDevice;

struct tParserServices {
  // Whether the world gives a light, and its unit direction (all zero when
  // the world has set none): faces are shaded by it. Without a light the
  // parsers leave the colours a light would shade.
  bool hasLight = false;
  double lightDir[3] = {0, 0, 0};
  // The render device drawing objects are made on; null: none are made.
  CRenderDevice* device = nullptr;
  // The world's kind: positions in degrees of longitude and latitude, the
  // polygonal engine, and a left-handed earth-centred frame (its z reversed).
  bool latLong = false;
  bool polygonal = false;
  bool leftHanded = false;

  // The globe: degrees drawn by the polygonal engine.
  bool Globe() const { return latLong && polygonal; }
};

// The services of the moment; an empty source is a world without a graphics
// manager (no light, no device, positions in metres).
using tParserServicesSource = std::function<tParserServices()>;

inline tParserServices AskParserServices(const tParserServicesSource& source) {
  return source ? source() : tParserServices{};
}

// The services a graphics manager gives: its light, device and kind; the
// empty services for null. The manager is read as the call is made.
tParserServices ParserServicesOf(const CGraphicsManager* gm);

// A source that answers the same services every time (tests and tools).
inline tParserServicesSource FixedParserServices(const tParserServices& services) {
  return [services] { return services; };
}
