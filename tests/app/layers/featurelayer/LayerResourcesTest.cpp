// Copying a feature layer's files into the store's resource folder: which
// files each plug type copies, the rewritten layer name, and the safety of
// the copy against names and files from outside (folder steps in the layer
// name, links, FIFOs, a listing that does not start with "." and "..").
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/base/shared/Messages.h"
#include "app/layers/groups/GroupData.h"
#include "app/layers/groups/LayerXML.h"
#include "app/objects/seams/ObjectStoreServices.h"
#include "app/objects/store/Army2.h"
#include "app/objects/tree/TreeData.h"
#include "tests/support/TempDir.h"
#include "wximpl/xml/XMLNode.h"

namespace {

using orvtest::ReadFile;
using orvtest::WriteFile;

std::string ClsidOfNumber(int number) {
  for (const CLayerXML::tPlugIn& plug : CLayerXML::kPlugIns) {
    if (plug.number == number) {
      char text[40];
      return HeaderGuidToString(plug.clsid, text);
    }
  }
  return {};
}

std::string Description(int plugType, const std::string& layerName) {
  return "<PlugData><CLSID>" + ClsidOfNumber(plugType) + "</CLSID><LayerName>" + layerName +
         "</LayerName></PlugData>";
}

bool Exists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

int CountEntries(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") ++count;
    }
    closedir(dir);
  }
  return count;
}

class LayerResources : public testing::Test {
 protected:
  void SetUp() override {
    resources = source.file("resources");
    mkdir(resources.c_str(), 0755);
    store.SetSaveFolder(resources.c_str());
    InstallObjectStore(&store);
    SetOvMessageBoxCall([this](void*, const char* text, const char*, UINT) {
      warnings.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    SetOvMessageBoxCall(nullptr);
    InstallObjectStore(nullptr);
  }
  // A group whose layer description has the plug type and layer name.
  void Describe(int plugType, const std::string& layerName) {
    group.SetClientData(CString(Description(plugType, layerName).c_str()), CGroupData::kLayerBaseInfo, 0);
  }
  std::string LayerNameIn(const CString& clientData) {
    CString ns = CGroupData::kLayerBaseInfo;
    CLayerXML view(static_cast<const char*>(CTreeData::GetClientDataNamespace(clientData, ns)));
    return static_cast<const char*>(view.GetLayerName());
  }

  orvtest::TempDir source;
  std::string resources;
  CArmy2 store;
  CGroupData group;
  std::vector<std::string> warnings;
};

TEST_F(LayerResources, ShapeLayerCopiesMainFileAndExistingCompanionsAndRenames) {
  for (const char* ext : {".shp", ".dbf", ".prj"}) ASSERT_TRUE(WriteFile(source.file(std::string("roads") + ext), ext));
  Describe(1, source.file("roads.shp"));
  CString clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 1);
  for (const char* ext : {".shp", ".dbf", ".prj"}) {
    EXPECT_EQ(ReadFile(resources + "/roads" + ext), ext);
  }
  EXPECT_FALSE(Exists(resources + "/roads.shx"));
  EXPECT_FALSE(Exists(resources + "/roads.sht"));
  EXPECT_EQ(LayerNameIn(clientData), source.file("roads.shp"));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(LayerResources, DatabaseLayerCopiesOnlyItsDatabaseAndKeepsTheClientData) {
  for (const char* ext : {".mdb", ".dbf"}) ASSERT_TRUE(WriteFile(source.file(std::string("parcels") + ext), "x"));
  Describe(6, source.file("parcels.mdb"));
  const CString before = group.GetAllClientData();
  CString clientData = before;
  EXPECT_EQ(group.CopyLayerResources(clientData), 1);
  EXPECT_TRUE(Exists(resources + "/parcels.mdb"));
  EXPECT_FALSE(Exists(resources + "/parcels.dbf"));
  EXPECT_EQ(std::string(clientData), std::string(before));
}

TEST_F(LayerResources, MissingMainFileCountsAsCopiedAndNoDescriptionCopiesNothing) {
  Describe(1, source.file("absent.shp"));
  CString clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 1);
  EXPECT_EQ(LayerNameIn(clientData), source.file("absent.shp"));
  EXPECT_EQ(CountEntries(resources), 0);

  CGroupData plain;
  CString none;
  EXPECT_EQ(plain.CopyLayerResources(none), 0);
  EXPECT_TRUE(warnings.empty());
}

TEST_F(LayerResources, FolderCopyTakesEveryRegularFileButNoLinkOrSubfolder) {
  const std::string tiles = source.file("city_tiles");
  ASSERT_EQ(mkdir(tiles.c_str(), 0755), 0);
  // Several files, so that whichever entry the listing gives first, a copy
  // that skipped it would lose a file.
  for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) ASSERT_TRUE(WriteFile(tiles + "/" + name, name));
  ASSERT_TRUE(WriteFile(source.file("secret.txt"), "secret"));
  ASSERT_EQ(symlink(source.file("secret.txt").c_str(), (tiles + "/link.bin").c_str()), 0);
  ASSERT_EQ(mkdir((tiles + "/sub").c_str(), 0755), 0);
  ASSERT_TRUE(WriteFile(tiles + "/sub/deep.bin", "deep"));
  ASSERT_TRUE(WriteFile(source.file("city.tlf"), "tlf"));
  Describe(4, source.file("city.tlf"));
  CString clientData = group.GetAllClientData();

  EXPECT_EQ(group.CopyLayerResources(clientData), 1);

  const std::string copied = resources + "/city_tiles";
  for (const char* name : {"a.bin", "b.bin", "c.bin", "d.bin"}) EXPECT_EQ(ReadFile(copied + "/" + name), name);
  EXPECT_EQ(CountEntries(copied), 4);  // no ".", "..", link or subfolder
  EXPECT_EQ(ReadFile(resources + "/city.tlf"), "tlf");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(LayerResources, HostileNamesAndFilesNeitherEscapeTheFolderNorBlock) {
  // Folder steps in the layer name: the copy lands under its file name.
  const std::string nested = source.file("a:b");
  ASSERT_EQ(mkdir(nested.c_str(), 0755), 0);
  ASSERT_TRUE(WriteFile(source.file("x.shp"), "shape"));
  Describe(1, nested + "/../x.shp");
  CString clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 1);
  EXPECT_EQ(ReadFile(resources + "/x.shp"), "shape");

  // A FIFO named as the main file is refused with the warning, never opened.
  ASSERT_EQ(mkfifo(source.file("pipe.shp").c_str(), 0644), 0);
  Describe(1, source.file("pipe.shp"));
  clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 0);
  EXPECT_EQ(warnings.size(), 1u);
  EXPECT_FALSE(Exists(resources + "/pipe.shp") && ReadFile(resources + "/pipe.shp").size() > 0);

  // A link planted at the destination is not written through.
  ASSERT_TRUE(WriteFile(source.file("outside.txt"), "keep"));
  ASSERT_TRUE(WriteFile(source.file("roads.shp"), "new"));
  ASSERT_EQ(symlink(source.file("outside.txt").c_str(), (resources + "/roads.shp").c_str()), 0);
  Describe(1, source.file("roads.shp"));
  clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 0);
  EXPECT_EQ(ReadFile(source.file("outside.txt")), "keep");

  // Nothing was written beside the resource folder.
  // resources, a:b, x.shp, pipe.shp, outside.txt and roads.shp.
  EXPECT_EQ(CountEntries(source.path()), 6);
}

TEST_F(LayerResources, ShortLayerNameIsItsOwnBaseAndAFileIsNotCopiedOntoItself) {
  ASSERT_TRUE(WriteFile(resources + "/in.shp", "same"));
  Describe(1, resources + "/in.shp");
  CString clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 1);
  EXPECT_EQ(ReadFile(resources + "/in.shp"), "same");

  Describe(1, "ab");
  clientData = group.GetAllClientData();
  EXPECT_EQ(group.CopyLayerResources(clientData), 1);  // "ab.shp" does not exist
  EXPECT_EQ(LayerNameIn(clientData), "ab.shp");
}

}  // namespace
