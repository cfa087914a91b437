// CBuildingParser: turns the outline of an extruded building into a
// textured mesh model. A top outline and the bottom outline under it become
// one wall quad per side and a triangulated roof; every face has its own
// material (colour, optional texture, texture coordinates) with a fixed
// light shading baked into its colour. The arrays go to the mesh parser
// base, so the result is drawn as an ordinary mesh of kind 5.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>

#include "engine/models/mesh/MeshParser.h"
#include "engine/models/mesh/ParserServices.h"

struct LomixFaceMaterial;
class CLomixTypesManager;

class CBuildingParser : public CMeshParser {
 public:
  // The services give the light the faces are shaded by and the world's kind
  // the texture coordinates follow (none: no light, a flat world).
  explicit CBuildingParser(CLomixTypesManager* registry = nullptr, tParserServicesSource services = {});
  ~CBuildingParser() override;

  // Builds the mesh arrays from n points (n / 2 top points, then the bottom
  // points under them; y the height) and n / 2 + 1 face materials (walls,
  // wall i from outline point i to i + 1, then the roof). The sides are
  // built in the direction of negative turn whichever way the outline runs;
  // each wall keeps the material the caller gave it. False, with nothing
  // kept, when n is odd or below 6 or a textured roof has a scale of 0.
  bool LoadBuildingMesh(int n, const double* points, LomixFaceMaterial* const* faces);
  // The base's fill, then the mesh becomes a building mesh whatever the result.
  int SetMesh(CMesh* mesh) override;

  // Shades the colour of face f (walls 0 .. h - 1 in side order, then the
  // roof) by the services' light: factor 0.7 + 0.3 cos(normal, light) with the normal
  // pointing out of the building (the roof's up), 0.7 for a zero normal.
  void ShadeWall(const double* vertices, int face, unsigned char& r, unsigned char& g, unsigned char& b) const;
  // The four texture coordinates of a wall (a globe's run the other way); 1.
  int SetWallUV(const LomixFaceMaterial* face, double* uv, const double* vertices, int wall) const;
  // The texture coordinates of the count roof vertices; 0 when a scale is 0.
  int SetRoofUV(const LomixFaceMaterial* face, double* uv, const double* vertices, int count) const;
  // A negative su becomes width / -su, a negative sv height / -sv; offset 0.
  static void CalcScale(double& su, double& sv, double& offset, double width, double height);
  // The shading factor of a normal under the services' light.
  static double ShadeFactor(const double* normal, const tParserServices& world);
  // Frees the materials' name copies (giving back their textures) and
  // empties the material list.
  void DestroyBuildingParser();

  int32_t m_nShading = 0;
  int32_t m_nSides = 0;

 private:
  tParserServicesSource m_services;
};

// A new building parser from the types registry (kind 4 alone, entered in
// the registry) built from the points and faces; on failure
// "Failed to load building.\n" becomes the engine's error, the parser is
// given back and null returned.
CBuildingParser* LoadBuildingBuilder(CLomixTypesManager* registry, int n, const double* points,
                                     LomixFaceMaterial* const* faces);
