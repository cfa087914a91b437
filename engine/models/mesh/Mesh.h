// CMesh: a 3D model drawn as a primitive whose vertices come from a model
// reader (CMeshParser) and whose triangles are drawn in groups, one group per
// run of triangles with the same material, each with its own device vertex
// object, colour and texture. File readers mark it as a model mesh (kind 6).
// The mesh is rebuilt in place, keeping its placement, when the reader's
// file arrives, and picks up a material texture when it arrives.
//
// Threads: the browser's thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objects/primitive/Primitive.h"

class CMeshParser;
class CLomixLoadable;
class CLomixTexture;
struct _LomixMaterial;

// The source name of the meshes' drawing messages.
constexpr const char* kMeshSource = "Mesh";

// One run of triangles with the same material.
struct tMeshGroup {
  int32_t firstIndex = 0;
  int32_t indexCount = 0;
  C3DObject* object = nullptr;           // one device vertex per index
  CLomixTexture* texture = nullptr;      // not owned
  CLomixLoadable* materialType = nullptr;  // the material's composite, not owned
  int32_t textureCurrent = 1;
  uint32_t colour = 0;                   // ARGB
  int32_t material = 0;                  // the material of its triangles
  // The right and bottom texture coordinates of the texture the device
  // texture coordinates were scaled for.
  double uScale = 1, vScale = 1;
  // The group's distinct corners (a corner is a vertex of the model as
  // read, so that each keeps its own texture coordinates): the mesh vertex
  // each stands on, and the group's triangles over them. The device object
  // holds one vertex per corner, so each corner is updated once a frame and
  // the group is drawn with one indexed call.
  std::vector<uint16_t> cornerVertex;
  std::vector<uint16_t> cornerIndices;
};

// The vertices of a mesh (both mesh classes): stored with the world offset
// in single precision, the position their mean, relative to it (pivot mode
// 1), on the ground and boxed. 0 for none.
int SetMeshVertices(CPrimitive* mesh, const double* vertices, int count);

class CMesh : public CPrimitive {
 public:
  explicit CMesh(CMeshParser* reader);
  ~CMesh() override;

  // Resets the primitive and asks the reader to fill the mesh: 0, or 40003
  // when the reader cannot.
  virtual int InitMesh();

  // The filling operations, called by the reader in this order; 1 or 0.
  // Merges exactly equal vertices (NaN never equals; 0 equals -0) into the
  // front of vertices, *count the distinct number, and keeps the renumbered
  // indices for SetIndices. 0 only for a missing count.
  virtual int OptimizeVertices(double* vertices, int* count, const uint16_t* indices, int indexCount);
  using CPrimitive::SetVertices;
  virtual int SetVertices(const double* vertices, int count);
  virtual int SetIndices(const uint16_t* indices, int count);
  virtual int BuildFaces(const int32_t* faceMaterials, int materialCount, int);
  using CPrimitive::SetTexture;
  virtual int SetTexture(const uint16_t* indices, const double* uvs, const int32_t* faceMaterials, int materialCount,
                 const _LomixMaterial* materials, void*, int);

  int GetObjectType(CLomixLoadable** out) override;
  int DrawPrimitive(const tFrameContext& frame) override;
  int SetFillColor(double r, double g, double b, double a) override;
  int SetFillMode(int mode) override;
  int SetPosition(double x, double y, double z) override;
  // Factors not above 0 become 1.
  int Scale(double x, double y, double z) override;
  CLomixLoadable* GetLoadable() override;
  void FreeExBuffer() override;
  // A material composite changed: its groups take its texture. The mesh's
  // own reader changed: the mesh is rebuilt, keeping its placement.
  int Refresh(CLomixLoadable* loadable) override;

  const std::vector<tMeshGroup>& Groups() const { return m_Groups; }
  int IndexCount() const { return m_nIndexCount; }
  CMeshParser* Reader() const { return m_pReader; }
  // The mesh takes a reference to its reader, given back when the mesh is
  // destroyed: for readers that live only as long as their mesh.
  void HoldReader();

 private:
  void DestroyMesh();
  void RescaleTextureCoordinates(tMeshGroup& g);

  std::vector<tMeshGroup> m_Groups;
  int32_t m_nIndexCount = 0;
  std::vector<uint16_t> m_Remapped;
  CMeshParser* m_pReader;
  double m_dPositionCopy[3] = {};
  bool m_bPositionSet = false;
  bool m_bHoldsReader = false;
};
