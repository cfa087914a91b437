// Model files nobody here wrote (the assimp test models): text-encoded and
// compressed files are refused, an empty file cannot be loaded, and binary
// files whose meshes sit inside frames (which this reader skips) are refused
// at the load with that reason.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/lomix/LomixGlobals.h"
#include "engine/core/lomix/LomixResultCodes.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/x/XParser.h"
#include "tests/support/ParamName.h"

namespace {

const std::string kModels = "/usr/share/assimp/models";

struct tRealFile {
  const char* what;
  const char* folder;
  const char* name;
  int load;             // LoadPath(1)
  const char* message;  // in the engine's error text
};

class XRealFiles : public ::testing::TestWithParam<tRealFile> {};

TEST_P(XRealFiles, BehaveAsTheReaderAllows) {
  const tRealFile& f = GetParam();
  const std::string folder = kModels + "/" + f.folder;
  struct stat st;
  if (stat((folder + "/" + f.name).c_str(), &st) != 0)
    GTEST_SKIP() << folder << "/" << f.name << " is absent (install assimp-testmodels)";
  ResetLomixGlobals();
  auto* parser = new CXParser(folder.c_str(), f.name, nullptr);
  ASSERT_EQ(parser->LoadPath(1), f.load) << GetLomixD3DError();
  if (f.load == 0) {
    EXPECT_EQ(parser->m_nVertices, 0);
    CMesh* mesh = parser->CreateNewMesh();
    EXPECT_EQ(mesh->InitMesh(), LOMIX_ERR_MODEL_NOT_LOADED);
    delete mesh;
  }
  EXPECT_NE(GetLomixD3DError().find(f.message), std::string::npos) << GetLomixD3DError();
  parser->Release();
}

INSTANTIATE_TEST_SUITE_P(
    AssimpModels, XRealFiles,
    ::testing::Values(
        tRealFile{"text cube", "X", "test_cube_text.x", 1, "Parsed file is in the wrong fomat"},
        tRealFile{"text model", "X", "test.x", 1, "Parsed file is in the wrong fomat"},
        tRealFile{"compressed cube", "X", "test_cube_compressed.x", 1, "Parsed file is in the wrong fomat"},
        tRealFile{"empty file", "invalid", "empty.x", 1, "Could not Load file to parse"},
        tRealFile{"binary cube in a frame", "X", "test_cube_binary.x", 1, "no mesh the reader takes"},
        tRealFile{"binary truespace model", "X", "fromtruespace_bin32.x", 1, "no mesh the reader takes"}),
    orvtest::NameFromWhat());

}  // namespace
