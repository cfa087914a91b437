// A model named by a URL that the URL disk cache lacks: the loader answers
// with the reader's placeholder square at once, the download pool fetches the
// file from a loopback server, and when the world manager's per-frame step
// hands it over the reader reads it and the mesh made from the placeholder is
// rebuilt in place, keeping its placement.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/LoadMeshBuilder.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/x/XParser.h"
#include "engine/streaming/download/Inet3DPool.h"
#include "engine/world/WorldManager.h"
#include "tests/engine/models/DownloadWorldFixture.h"
#include "tests/support/Poll.h"
#include "tests/support/net/LoopbackHttpServer.h"
#include "tools/models/xwrite/XWriter.h"

namespace orvtest {
namespace {

// Stands in for the visual object that holds the mesh: told of a changed
// loadable, the mesh reacts as it would be told by its visual object.
class MeshObjects : public ILoadableRefreshSink {
 public:
  int Refresh(CLomixLoadable* loadable) override {
    told.push_back(loadable);
    return mesh ? mesh->Refresh(loadable) : 0;
  }
  CMesh* mesh = nullptr;
  std::vector<CLomixLoadable*> told;
};

class MeshDownload : public DownloadWorldFixture {
 protected:
  void InstallMakers(CLomixTypesManager* registry) override {
    LoadableMakers models;
    models.byName = [registry](const char* folder, const char* name, int) -> CLomixLoadable* {
      return CXParser::IsXFileName(name) ? new CXParser(folder, name, registry) : nullptr;
    };
    registry->SetMakers(LOADABLE_MODEL, std::move(models));
  }
  ILoadableRefreshSink* RefreshSink() override { return &objects_; }

  MeshObjects objects_;
};

TEST_F(MeshDownload, TheMeshShowsThePlaceholderAndIsRebuiltWhenTheFileArrives) {
  const std::vector<unsigned char> file = BuildXFile(CubeScene(32));
  // The reply is held until the test lets it go, so that the frame that
  // moves the request into work does not also find it finished.
  HttpResponse reply;
  reply.body.assign(file.begin(), file.end());
  reply.stallAfter = 0;
  server_.Handle("/models/cube.x", [reply](const HttpRequest&) { return reply; });
  const std::string folder = server_.Url("/models");

  CMeshParser* reader = LoadMeshBuilder(registry_, folder.c_str(), "cube.x");
  ASSERT_NE(reader, nullptr) << GetLomixD3DError();
  EXPECT_EQ(reader->GetLoadState(), LOAD_STATE_QUEUED);
  EXPECT_EQ(pool_->RequestQueue().GetSize(), 1);
  CMesh* mesh = reader->CreateNewMesh();
  ASSERT_EQ(mesh->InitMesh(), 0);
  EXPECT_EQ(mesh->m_nVertices, 4) << "the placeholder square";
  EXPECT_EQ(mesh->IndexCount(), 6);
  mesh->Scale(2, 3, 4);
  mesh->SetPosition(100, 5, -40);
  objects_.mesh = mesh;

  world_->UpdateInetLoadables();  // into work
  EXPECT_EQ(reader->GetLoadState(), LOAD_STATE_DOWNLOADING);
  EXPECT_EQ(mesh->IndexCount(), 6) << "still the placeholder";
  server_.ReleaseStalls();
  ASSERT_TRUE(PollUntil([&] { return pool_->DoneQueue().GetSize() == 1; }, std::chrono::seconds(30)))
      << LastError();
  world_->UpdateInetLoadables();  // handed over: read and refreshed
  EXPECT_EQ(reader->GetLoadState(), LOAD_STATE_READY);
  ASSERT_FALSE(objects_.told.empty());
  EXPECT_EQ(objects_.told.back(), reader);
  EXPECT_EQ(mesh->m_nVertices, 8) << "the cube, its corners merged";
  EXPECT_EQ(mesh->IndexCount(), 36);
  EXPECT_EQ(mesh->Groups().size(), 2u);
  EXPECT_EQ(mesh->m_dScale[0], 2);
  EXPECT_EQ(mesh->m_dScale[1], 3);
  EXPECT_EQ(mesh->m_dScale[2], 4);
  EXPECT_EQ(mesh->m_dPosition[0], 100);
  EXPECT_EQ(mesh->m_dPosition[1], 5);
  EXPECT_EQ(mesh->m_dPosition[2], -40);
  EXPECT_EQ(server_.RequestCount(), 1u);

  objects_.mesh = nullptr;
  delete mesh;
  registry_->Release(reader);

  // Asked for again, the file is in the URL disk cache: read at once.
  CMeshParser* cached = LoadMeshBuilder(registry_, folder.c_str(), "cube.x");
  ASSERT_NE(cached, nullptr) << GetLomixD3DError();
  EXPECT_EQ(cached->GetLoadState(), LOAD_STATE_READY);
  EXPECT_EQ(cached->m_nIndices, 36);
  EXPECT_TRUE(pool_->RequestQueue().IsEmpty());
  EXPECT_EQ(server_.RequestCount(), 1u);
  registry_->Release(cached);
}

}  // namespace
}  // namespace orvtest
