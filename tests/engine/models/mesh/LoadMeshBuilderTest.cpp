// Loading models through the world's types registry: sharing, model
// packages with their textures and temporary folders, and failures that
// name their reason.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/lomix/Lomix.h"
#include "engine/core/lomix/LomixGlobals.h"
#include "engine/models/loadable/LomixTypesManager.h"
#include "engine/models/mesh/LoadMeshBuilder.h"
#include "engine/models/mesh/Mesh.h"
#include "engine/models/readers/flt/FLTParser.h"
#include "engine/models/readers/x/XParser.h"
#include "engine/models/types/Anim3DType.h"
#include "engine/scene/LomixObjectsManager.h"
#include "engine/world/WorldManager.h"
#include "engine/world/WorldManagerAdapters.h"
#include "tests/engine/models/types/CopyingDevice.h"
#include "tests/engine/world/StartedWorldFixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/image/JpegImage.h"
#include "tools/models/fltwrite/FltWriter.h"
#include "tools/models/package/PackageWriter.h"
#include "tools/models/xwrite/XWriter.h"
#include "wximpl/file/Folders.h"

namespace {

// Each test writes its model or package into m_dir and loads it from there through the world's
// registry, so one test's files cannot satisfy another's load.
class LoadMeshBuilderTest : public orvtest::StartedWorldFixture {
 protected:
  // The globals are reset before the base class starts the world, so the world starts from reset
  // state and a test does not see error text or a code left by the one before.
  void SetUp() override {
    ResetLomixGlobals();
    StartedWorldFixture::SetUp();
  }

  // The temporary folder a package of that name unpacks into: one folder
  // in the temporary folder, whatever folders the name passes through.
  static std::string UnpackFolder(std::string package) {
    char temp[FOLDER_PATH_SIZE] = {};
    GetTempPath(sizeof temp, temp);
    // Slashes become underscores so that a nested name still gives a single folder: for process
    // 1234, "sub/house.xpc" becomes "1234sub_house.xpc" below the temporary path. Nothing is put
    // between the path and the number, so the path has to end in a separator.
    std::replace(package.begin(), package.end(), '/', '_');
    return std::string(temp) + std::to_string(getpid()) + package;
  }

  static std::vector<unsigned char> Bytes(const std::vector<unsigned char>& b) { return b; }

  static std::vector<unsigned char> Jpeg() {
    std::vector<uint8_t> rgb(64 * 64 * 3);
    // Every third byte, the red one, is 200 and the other two are 40, which makes the whole 64 x
    // 64 picture one dull red.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i % 3 == 0 ? 200 : 40);
    return orvtest::CompressJpeg64(rgb.data(), 64 * 3, 90);
  }

  orvtest::TempDir m_dir;
};

TEST_F(LoadMeshBuilderTest, TheSameModelTwiceSharesOneReaderReadOnce) {
  ASSERT_TRUE(WriteXFile(m_dir.file("cube.x"), CubeScene(32)));
  CMeshParser* first = LoadMeshBuilder(m_registry, m_dir.path().c_str(), "cube.x");
  ASSERT_NE(first, nullptr) << GetLomixD3DError();
  // A second read would fail now.
  std::filesystem::remove(m_dir.file("cube.x"));
  CMeshParser* second = LoadMeshBuilder(m_registry, m_dir.path().c_str(), "cube.x");
  EXPECT_EQ(second, first);
  EXPECT_EQ(first->GetRefCount(), 2);
  // Six square sides of two triangles each, three indices to a triangle: 6 x 2 x 3 = 36.
  EXPECT_EQ(first->m_nIndices, 36);
  // Release returns the references left, so two loads need two releases before the count reaches
  // 0.
  EXPECT_EQ(m_registry->Release(second), 1);
  EXPECT_EQ(m_registry->Release(first), 0);
}

// A package named alone or with a folder part (as a page names a model
// beside its own folder) unpacks into one folder of the temporary folder.
TEST_F(LoadMeshBuilderTest, APackageLoadsItsModelWithItsTextureAndLeavesNoFolder) {
  tXScene scene = CubeScene(32);
  scene.materialList.resize(1);
  scene.materialList[0].material.texture = "tex/wall.jpg";
  // With the list cut to one material, all six faces must name material 0; a face still naming a
  // later one would point past the list.
  scene.faceMaterials.assign(6, 0);
  const std::vector<unsigned char> model = BuildXFile(scene);
  // The folder must exist before the loop's second round writes sub/house.xpc into it.
  std::filesystem::create_directory(m_dir.file("sub"));
  for (const std::string name : {"house.xpc", "sub/house.xpc"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteModelPackage(m_dir.file(name), {{"tex/wall.jpg", Jpeg(), true}, {"house.x", model, false}}));
    CMeshParser* reader = LoadMeshBuilder(m_registry, m_dir.path().c_str(), name.c_str());
    ASSERT_NE(reader, nullptr) << GetLomixD3DError();
    EXPECT_STREQ(reader->GetFileName(), "house.x");
    EXPECT_EQ(reader->m_nIndices, 36);
    ASSERT_EQ(reader->m_nMaterials, 1);
    ASSERT_NE(reader->m_Materials[0].texture, nullptr) << "the texture was loaded before the folder went";
    // A non-null texture could still be a composite without an image, so its first member texture
    // is checked as well.
    auto* composite = dynamic_cast<Anim3DType*>(reader->m_Materials[0].texture);
    ASSERT_NE(composite, nullptr);
    EXPECT_NE(composite->Texture(0), nullptr);
    // Checked while the reader is still held: the folder has to go by the end of the load, not on
    // release.
    EXPECT_FALSE(std::filesystem::exists(UnpackFolder(name)));
    m_registry->Release(reader);
  }
}

TEST_F(LoadMeshBuilderTest, ABadModelInAPackageFailsWithItsReasonAndLeavesNoFolder) {
  tXScene scene = CubeScene(32);
  scene.fault = tXFault::kIndexPastVertices;
  ASSERT_TRUE(WriteModelPackage(m_dir.file("bad.xpc"), {{"bad.x", BuildXFile(scene), true}}));
  EXPECT_EQ(LoadMeshBuilder(m_registry, m_dir.path().c_str(), "bad.xpc"), nullptr);
  const std::string text = GetLomixD3DError();
  EXPECT_NE(text.find("Failed to load bad.xpc.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("names a vertex the mesh does not have"), std::string::npos) << text;
  EXPECT_EQ(g_LomixD3DErrorCode.load(), 1);
  EXPECT_FALSE(std::filesystem::exists(UnpackFolder("bad.xpc")));
  // The failed reader must not stay registered, or a later request for the same name could be
  // given it.
  EXPECT_EQ(m_registry->DoesExist(m_dir.path().c_str(), "bad.xpc", LOADABLE_MODEL), nullptr);
}

TEST_F(LoadMeshBuilderTest, AnOpenFlightPackageLoadsItsModelWithItsTexture) {
  tFltScene scene = FltBoxScene(2);
  // The model names its texture with a leading "./" while the package entry has none; both must
  // come to the same unpacked file.
  scene.textures = {{"./tex/wall.jpg", 0}};
  for (tFltItem& item : scene.items)
    if (item.kind == tFltItem::kFace) item.pattern = 0;
  // Faces pick their texture by pattern index, so the loop above sets each to 0, the index given
  // to the only texture.
  ASSERT_TRUE(WriteModelPackage(m_dir.file("house.fpc"),
                                {{"tex/wall.jpg", Jpeg(), true}, {"house.flt", BuildFltFile(scene), false}}));

  CMeshParser* reader = LoadMeshBuilder(m_registry, m_dir.path().c_str(), "house.fpc");
  ASSERT_NE(reader, nullptr) << GetLomixD3DError();
  // The reader's type follows the model inside the package, here an OpenFlight file, although the
  // name asked for ends in .fpc.
  EXPECT_NE(dynamic_cast<CFLTParser*>(reader), nullptr);
  EXPECT_STREQ(reader->GetFileName(), "house.flt");
  EXPECT_EQ(reader->m_nIndices, 36);
  ASSERT_EQ(reader->m_nMaterials, 1);
  EXPECT_NE(reader->m_Materials[0].texture, nullptr) << "the texture was loaded before the folder went";
  EXPECT_FALSE(std::filesystem::exists(UnpackFolder("house.fpc")));
  m_registry->Release(reader);
}

TEST_F(LoadMeshBuilderTest, NamesThatAreNoModelsAreRefusedByTheRegistry) {
  // The file exists and holds a valid X model, so the refusal comes from its name and not from a
  // missing or broken file.
  ASSERT_TRUE(WriteXFile(m_dir.file("cube.obj"), CubeScene(32)));
  EXPECT_EQ(LoadMeshBuilder(m_registry, m_dir.path().c_str(), "cube.obj"), nullptr);
}

TEST_F(LoadMeshBuilderTest, AFileInAPackageFormatIsUnpackedWhateverItsName) {
  // The package and the model inside it are both called tree.x, so the extension alone would
  // suggest a plain X file; only the content tells that it must be unpacked.
  ASSERT_TRUE(WriteModelPackage(m_dir.file("tree.x"), {{"tree.x", BuildXFile(CubeScene(64)), true}}));
  CMeshParser* reader = LoadMeshBuilder(m_registry, m_dir.path().c_str(), "tree.x");
  ASSERT_NE(reader, nullptr) << GetLomixD3DError();
  // Four corners for each of six sides: the reader keeps them apart, and equal positions are
  // merged only when a mesh is built from it.
  EXPECT_EQ(reader->m_nVertices, 24);
  EXPECT_FALSE(std::filesystem::exists(UnpackFolder("tree.x")));
  m_registry->Release(reader);
}

}  // namespace
