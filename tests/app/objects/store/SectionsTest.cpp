// The project file's object sections: reading order, search modes, bad
// records, warnings, progress texts and the re-attach pass, each case a
// small project read from its text and from its packed form; and a save of
// a store of test families read back section by section.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/base/project/Profile.h"
#include "tests/app/objects/store/SectionsFixture.h"
#include "tests/support/TempDir.h"

namespace orvtest {
namespace {

using Strings = std::vector<std::string>;

// The table's checks get the test object as an argument and call its members from outside, so
// whatever they need must be public here. Containing counts a text found anywhere in a warning,
// whereas the fixture's Warnings counts a match at the very start.
class SectionsTest : public SectionsFixture {
 public:
  // The warnings that hold the text.
  int Containing(const char* text) const {
    return static_cast<int>(std::count_if(warnings.begin(), warnings.end(),
                                          [&](const std::string& w) { return w.find(text) != std::string::npos; }));
  }
};

// One row of the table test. The check does the loading itself, so a row can read a single section
// or the whole project. It is a plain function pointer: the lambdas cannot capture, and all state
// reaches them through the two parameters.
struct tCase {
  const char* name;
  const char* project;
  void (*check)(SectionsTest& t, COVProfile& profile);
};

// The rows share one fixture object and run one after another, twice. The runner resets the
// warnings, the locator's tables and the store; a row that changes anything else, such as a
// global, has to put it back itself. In expected records the number before the colon is the
// family: 0 static model, 1 point cloud, 2 dynamic, 3 communication, 4 threat dome, 5 line of
// sight, 6 video, 7 text label, 8 picture label, 9 flat shape, 10 solid shape.
const tCase kCases[] = {
    {"a numbered section without line 0 reads as empty",
     "[STATIC_3D_OBJECTS]\n1 = one\n2 = two\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.Load(p, 0), 1);
       EXPECT_EQ(t.army.GetCount(), 0);
     }},
    {"lines 0, 2, 1 read forward: 0 and 1",
     "[STATIC_3D_OBJECTS]\n0 = zero\n2 = two\n1 = one\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.Load(p, 0), 1);
       // The search goes on from the last line found: after 0 it passes over 2 to reach 1, and
       // then 2 lies behind it and is not found. Two of the three records load.
       EXPECT_EQ(t.Records(), (Strings{"0:zero", "0:one"}));
     }},
    {"FILE_COM_NAMES lines 1, 0 are both read from the start",
     "[FILE_COM_NAMES]\n1 = <{>b.dat<}> 3\n0 = <{>a.dat<}> 3\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.LoadFileObjectSection(p), 1);
       EXPECT_EQ(t.army.GetFileObjectCount(), 2);
       EXPECT_EQ(std::string(t.army.GetFileObject(0)), "a.dat");
       EXPECT_EQ(std::string(t.army.GetFileObject(1)), "b.dat");
       EXPECT_EQ(t.Warnings("A file-object"), 0);
     }},
    {"FILE_COM_NAMES stops at a repeated name with 20073",
     "[FILE_COM_NAMES]\n0 = <{>a.dat<}> 3\n1 = <{>A.DAT<}> 3\n2 = <{>c.dat<}> 3\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.LoadFileObjectSection(p);
       // The names are compared without regard to letter case, so A.DAT repeats a.dat. Unlike a
       // repeated model, this ends the section: c.dat is not read and one name remains.
       EXPECT_EQ(t.army.GetFileObjectCount(), 1);
       EXPECT_EQ(t.Warnings("A file-object"), 1);
     }},
    {"FILE_COM_NAMES: an unreadable record warns and puts the next one out of step",
     "[FILE_COM_NAMES]\n0 = <{>a.dat<}> 3\n1 = no string\n2 = <{>c.dat<}> 3\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.LoadFileObjectSection(p);
       EXPECT_EQ(t.army.GetFileObjectCount(), 2);
       EXPECT_EQ(t.Warnings("A file-object"), 2);
     }},
    {"MODELS: two letter cases share an index, later indices shift down",
     "[MODELS]\n0 = <{>Tank.x<}> 0\n1 = <{>TANK.X<}> 0\n2 = <{>plane.x<}> 0\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.LoadModelSection(p), 1);
       EXPECT_EQ(t.army.GetModelCount(), 2);
       EXPECT_EQ(std::string(t.army.GetModel(1).m_strName), "plane.x");
     }},
    {"MODELS: two missing models share one empty entry; addresses are not looked for",
     "[MODELS]\n0 = <{>gone1.x<}> 0\n1 = <{>gone2.x<}> 0\n2 = <{>HTTP://h/m.x<}> 0\n3 = <{>c.cpt@srv<}> 0\n"
     "4 = <{>mms://h/v<}> 0\n5 = <{>there.x<}> 0\n",
     [](SectionsTest& t, COVProfile& p) {
       // The locator's answer 4 means missing; 5 means found elsewhere, and the fake then hands
       // back the name with "beside/" in front.
       t.files.answers = {{"gone1.x", 4}, {"gone2.x", 4}, {"there.x", 5}};
       EXPECT_EQ(t.army.LoadModelSection(p), 1);
       // Six lines give five entries: both missing models share entry 0, the three addresses take
       // 1 to 3, and there.x takes 4.
       EXPECT_EQ(t.army.GetModelCount(), 5);
       EXPECT_TRUE(t.army.GetModel(0).m_strName.IsEmpty());
       EXPECT_EQ(std::string(t.army.GetModel(4).m_strName), "beside/there.x");
       EXPECT_EQ(t.files.checked, (Strings{"gone1.x", "gone2.x", "there.x"}));
     }},
    {"MODELS: an unreadable string warns 20071 and goes on with an empty name, not looked for",
     "[MODELS]\n0 = 12 no string\n1 = <{>b.x<}> 0\n[STATIC_3D_OBJECTS]\n0 = 1 after\n",
     [](SectionsTest& t, COVProfile& p) {
       // If the empty name were looked up, the locator would answer 3 for it. The list of checked
       // names below shows that it is not asked.
       t.files.answers = {{"", 3}};
       EXPECT_EQ(t.army.LoadModelSection(p), 1);
       EXPECT_EQ(t.army.GetModelCount(), 2);
       EXPECT_EQ(t.files.checked, (Strings{"b.x"}));
       // Load reads MODELS a second time. Clearing here makes the one warning counted below belong
       // to that load alone.
       t.ClearWarnings();
       EXPECT_EQ(t.army.Load(p, 0), 1);
       EXPECT_EQ(t.Records(), (Strings{"0:1 after"}));
       EXPECT_EQ(t.Warnings("A model entry"), 1);
     }},
    {"missing MODELS and BITMAPS files: one warning naming each, every object still loads",
     "[MODELS]\n0 = <{>gone.x<}> 0\n1 = <{>Gone.X<}> 0\n2 = <{>there.x<}> 0\n3 = <{>gone2.x<}> 0\n"
     "[BITMAPS]\n0 = lost.png\n1 = a.png\n2 = lost.png\n"
     "[STATIC_3D_OBJECTS]\n0 = 0 uses-gone\n1 = 1 uses-there\n"
     "[2D_PRIMITIVES]\n0 = 1 shape\n[LABELS]\n0 = 1 0 picture\n",
     [](SectionsTest& t, COVProfile& p) {
       // The set compares names exactly, so both spellings of gone.x have to be listed.
       t.files.missing = {"gone.x", "Gone.X", "gone2.x", "lost.png"};
       EXPECT_EQ(t.army.LoadModelSection(p), 1);
       EXPECT_EQ(t.army.LoadBitmapSection(p), 1);
       // gone.x, Gone.X and gone2.x share the empty entry 0, and there.x follows at 1.
       ASSERT_EQ(t.army.GetModelCount(), 2);
       EXPECT_TRUE(t.army.GetModel(0).m_strName.IsEmpty());
       EXPECT_EQ(std::string(t.army.GetModel(1).m_strName), "there.x");
       // Images are not merged as models are: lost.png is listed twice and leaves an empty entry
       // at both 0 and 2, so a.png keeps the index of its line.
       ASSERT_EQ(t.army.GetImageCount(), 3);
       EXPECT_TRUE(t.army.GetImage(0).IsEmpty());
       EXPECT_EQ(std::string(t.army.GetImage(1)), "a.png");
       EXPECT_TRUE(t.army.GetImage(2).IsEmpty());
       // The whole load: every object loads, one warning names each missing file.
       t.ClearWarnings();
       EXPECT_EQ(t.army.Load(p, 0), 1);
       // The first static object and the picture label name index 0, where the model and the image
       // are empty. They must load all the same.
       EXPECT_EQ(t.Records(), (Strings{"0:0 uses-gone", "0:1 uses-there", "9:1 shape", "8:1 0 picture"}));
       EXPECT_EQ(t.Warnings("The file \"gone.x\" of the project's MODELS section was not found; the objects "
                            "that use it are loaded without it."),
                 1);
       EXPECT_EQ(t.Warnings("The file \"gone2.x\" of the project's MODELS section was not found"), 1);
       EXPECT_EQ(t.Warnings("The file \"lost.png\" of the project's BITMAPS section was not found"), 1);
       // Five lines name a missing file, but there are three warnings: Gone.X counts as gone.x,
       // and the second lost.png is not reported again.
       EXPECT_EQ(t.Warnings("The file"), 3);
     }},
    {"MODELS: an unreadable string warns 20071 and goes on when a model was already missing",
     "[MODELS]\n0 = 12 no string\n1 = <{>b.x<}> 0\n",
     [](SectionsTest& t, COVProfile& p) {
       // The same unreadable line as two rows above, with 4 instead of 3 set for the empty name.
       // The outcome must not depend on which of the two it is.
       t.files.answers = {{"", 4}};
       EXPECT_EQ(t.army.LoadModelSection(p), 1);
       EXPECT_EQ(t.army.GetModelCount(), 2);
       EXPECT_EQ(t.Warnings("A model entry"), 1);
     }},
    {"MODELS: another answer of the locator ends the load with 0",
     "[MODELS]\n0 = <{>odd.x<}> 0\n[STATIC_3D_OBJECTS]\n0 = never\n",
     [](SectionsTest& t, COVProfile& p) {
       // 7 is none of the answers the load can go on from. It stops in MODELS, so the static
       // object behind it is not created.
       t.files.answers = {{"odd.x", 7}};
       EXPECT_EQ(t.army.Load(p, 0), 0);
       EXPECT_EQ(t.army.GetCount(), 0);
     }},
    {"BITMAPS: <<Empty>> keeps its line number",
     "[BITMAPS]\n0 = <<Empty>>\n1 = http://h/a.png\n2 = &&inline\n3 = missing.png\n4 = a.png\n",
     [](SectionsTest& t, COVProfile& p) {
       t.files.answers = {{"missing.png", 4}};
       EXPECT_EQ(t.army.LoadBitmapSection(p), 1);
       // Each line keeps its own entry, also the marked empty one and the missing file, because
       // objects refer to images by line number.
       EXPECT_EQ(t.army.GetImageCount(), 5);
       EXPECT_TRUE(t.army.GetImage(0).IsEmpty());
       EXPECT_EQ(std::string(t.army.GetImage(1)), "http://h/a.png");
       EXPECT_EQ(std::string(t.army.GetImage(2)), "&&inline");
       EXPECT_TRUE(t.army.GetImage(3).IsEmpty());
       EXPECT_EQ(std::string(t.army.GetImage(4)), "a.png");
       // The web address and the inline image are taken as they stand; the two plain file names
       // are the ones that go to the locator.
       EXPECT_EQ(t.files.checked, (Strings{"missing.png", "a.png"}));
     }},
    {"TEXT: failing records keep their places and warn 20072 once; no (BA) is opacity 1, "
     "one outside 0..1 is taken at the nearest end",
     "[TEXT]\n"
     "0 = 0.5 0 0 0 0 0 <{>Arial<}> -16 1 0 0 <{>first<}> (BA) 0.25\n"
     "1 = 0.5 0 0 broken\n"
     "2 = 0.5 0 0 0 0 0 <{>Arial<}> -16\n"
     "3 = 0 0 0 0 0 0 <{>Arial<}> 12 0 1 0 <{>two\\nlines<}>\n"
     "4 = 0 0 0 0 0 0 <{>Arial<}> 12 0 1 0 <{>x<}> (BA) 7\n"
     "5 = 0 0 0 0 0 0 <{>Arial<}> 12 0 1 0 <{>y<}> (BA) -0.5\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.LoadTextSection(p), 1);
       ASSERT_EQ(t.army.GetTextCount(), 6);
       COrvandelLabel2 label;
       t.army.GetText(0, label);
       EXPECT_EQ(label.m_dBackOpacity, 0.25);
       EXPECT_EQ(label.m_nFontSize, -16);
       for (int refused : {1, 2}) {
         // The label still holds "first" from entry 0, so an empty text here shows that the
         // refused entry really overwrote it.
         t.army.GetText(refused, label);
         EXPECT_TRUE(label.GetText().IsEmpty()) << refused;
       }
       t.army.GetText(3, label);
       // The record holds a backslash and an n, which are read as a carriage return and a line
       // feed.
       EXPECT_EQ(std::string(label.GetText()), "two\r\nlines");
       EXPECT_EQ(label.m_dBackOpacity, 1.0);
       EXPECT_EQ(label.m_bItalic, 1);
       t.army.GetText(4, label);
       EXPECT_EQ(std::string(label.GetText()), "x");
       EXPECT_EQ(label.m_dBackOpacity, 1.0);
       t.army.GetText(5, label);
       EXPECT_EQ(std::string(label.GetText()), "y");
       EXPECT_EQ(label.m_dBackOpacity, 0.0);
       EXPECT_EQ(t.Warnings("A text entry"), 1);
     }},
    {"ANIMS is not read",
     "[ANIMS]\n0 = <{>a.gif<}>\n[STATIC_3D_OBJECTS]\n0 = one\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.Load(p, 0), 1);
       // ANIMS stands in front of the static objects, so passing over it must not keep them from
       // being found.
       EXPECT_EQ(t.Records(), (Strings{"0:one"}));
       EXPECT_TRUE(t.army.GetAnimation(0).IsEmpty());
     }},
    {"2D_PRIMITIVES: kind 12 ends the section, 3D_PRIMITIVES is still read",
     "[2D_PRIMITIVES]\n0 = 1 a\n1 = 12 b\n2 = 2 c\n[3D_PRIMITIVES]\n0 = 3 d\n1 = 9 e\n2 = 4 f\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       // Creators are registered for flat kinds 0 to 11 and solid kinds 0 to 7. Flat kind 12 and
       // solid kind 9 have none, and each ends its own section, so the valid records "2 c" and "4
       // f" are not reached.
       EXPECT_EQ(t.Records(), (Strings{"9:1 a", "10:3 d"}));
     }},
    {"a failing shape is destroyed and the section goes on",
     "[2D_PRIMITIVES]\n0 = 1 FAIL\n1 = 2 b\n2 = 3 THROW\n3 = 4 d\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       // FAIL makes the object's Load return 0 and THROW makes it throw. Either costs just that
       // record, unlike an unknown kind. That the refused objects are destroyed shows in the
       // runner's count of live objects.
       EXPECT_EQ(t.Records(), (Strings{"9:2 b", "9:4 d"}));
     }},
    {"DYNAMIC_OBJECTS: a failing record ends the section, COMM_OBJECTS is still read",
     "[DYNAMIC_OBJECTS]\n0 = a\n1 = FAIL\n2 = c\n[COMM_OBJECTS]\n0 = d\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       // Here a refused record costs the rest of its section: c is lost, though it is sound.
       EXPECT_EQ(t.Records(), (Strings{"2:a", "3:d"}));
       // Both families are registered on the same list, so the count is a and d together.
       EXPECT_EQ(t.army.GetListCount(LIST_DYNAMIC), 2);
     }},
    {"keyed sections read every line with their key, failures skipped",
     "[THREAT_DOMES]\nThreatDome = a\nThreatDome = FAIL\nOther = x\nThreatDome = b\n"
     "[LINE_OF_SIGHT]\nLineOfSight = c\n[VIDEO_ON_TERRAIN]\nVideoOnTerrain = d\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       // These lines carry a key instead of a number. The line with another key is passed over,
       // and the refused record does not stop the reading before b.
       EXPECT_EQ(t.Records(), (Strings{"4:a", "4:b", "5:c", "6:d"}));
     }},
    {"LABELS: kinds, text indices and a record that ends before its text index",
     "[TEXT]\n0 = 0 0 0 0 0 0 <{>Arial<}> 12 0 0 0 <{>t<}>\n"
     "[LABELS]\n0 = 0 0 text\n1 = 0 5 bad-index\n2 = 1 0 picture\n3 = 7 0 odd-kind\n4 = 2 0 FAIL\n"
     "5 = x y keeps\n6 = 0\n7 = 2 0 after-end\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       EXPECT_EQ(t.Records(), (Strings{"7:0 0 text", "8:1 0 picture", "8:x y keeps"}));
     }},
    {"STATIC_3D_OBJECTS: point clouds only while g_bCPT is on",
     "[MODELS]\n0 = <{>a.x<}> 0\n1 = <{>Cloud.CPT@srv<}> 0\n"
     "[STATIC_3D_OBJECTS]\n0 = 0 model\n1 = 1 cloud\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       // With the switch off, the record that names the point cloud's model is loaded as an
       // ordinary static model.
       EXPECT_EQ(t.Records(), (Strings{"0:0 model", "0:1 cloud"}));
       t.army.UnLoad();
       g_bCPT = 1;
       // The first load has moved this reader on; it is set back to the first section so that the
       // second load sees the whole project again.
       p.SetSection("MODELS");
       t.army.Load(p, 0);
       EXPECT_EQ(t.Records(), (Strings{"0:0 model", "1:1 cloud"}));
       // The switch is a global that later rows expect to be off. EXPECT does not leave the
       // function on failure, so this line is reached; an ASSERT above it could skip it.
       g_bCPT = 0;
     }},
    {"a record at a position that is not a number is skipped with a warning, in every section",
     "[STATIC_3D_OBJECTS]\n0 = NOWHERE\n1 = NOWHERE FAIL\n2 = model\n[2D_PRIMITIVES]\n0 = 1 NOWHERE\n1 = 1 shape\n"
     "[LABELS]\n0 = 1 0 NOWHERE\n1 = 1 0 picture\n[DYNAMIC_OBJECTS]\n0 = car\n1 = NOWHERE\n"
     "[THREAT_DOMES]\nThreatDome = NOWHERE\nThreatDome = dome\n[INDEPENDENT_OBJECTS]\n0 = 4000 NOWHERE\n"
     "1 = 4000 streamed\n",
     [](SectionsTest& t, COVProfile& p) {
       EXPECT_EQ(t.army.Load(p, 0), 1);
       EXPECT_EQ(t.Records(), (Strings{"0:model", "9:1 shape", "8:1 0 picture", "2:car", "4:dome", "0:streamed"}));
       // Seven records hold NOWHERE: two static objects and one in each of the five other
       // sections. "NOWHERE FAIL" is among them, so a record that is also refused gets this
       // warning too, and gets it once.
       EXPECT_EQ(t.Warnings("The object \""), 7);
       EXPECT_EQ(t.Containing("not a number and is skipped: "), 7);
     }},
    {"INDEPENDENT_OBJECTS: every line is an object stream",
     "[INDEPENDENT_OBJECTS]\n0 = 4000 model\n1 = 1000 3 shape\n2 = 77 nothing\n3 = 10000 cloud\n",
     [](SectionsTest& t, COVProfile& p) {
       t.army.Load(p, 0);
       // The leading number picks the class: 4000 a static model, 1000 a flat shape, 10000 a point
       // cloud. It is cut off the record, while the shape's kind, 3, stays. The unknown 77 is
       // skipped without ending the section, and the cloud is made although g_bCPT is off.
       EXPECT_EQ(t.Records(), (Strings{"0:model", "9:3 shape", "1:cloud"}));
     }},
};

// Runs every row on the plain text and then on the packed bytes, with the same expectations for
// both. The store is emptied after each row, so an object left alive is reported under the row
// that lost it.
TEST_F(SectionsTest, EdgeCasesFromTextAndPackedProjects) {
  for (const bool packed : {false, true})
    for (const tCase& c : kCases) {
      SCOPED_TRACE(std::string(c.name) + (packed ? " (packed)" : " (text)"));
      auto profile = Project(c.project, packed);
      warnings.clear();
      files.answers.clear();
      files.missing.clear();
      files.checked.clear();
      c.check(*this, *profile);
      army.UnLoad();
      EXPECT_EQ(StoreObject::Live(), 0);
    }
}

TEST_F(SectionsTest, ProgressTextsAtEveryTenthRecordNotAtTheFirst) {
  std::string project = "[STATIC_3D_OBJECTS]\n";
  for (int n = 0; n < 30; ++n) project += std::to_string(n) + " = r" + std::to_string(n) + "\n";
  auto profile = Project(project, false);
  app.messageTexts.clear();
  files.messageTexts.clear();
  ASSERT_EQ(army.Load(*profile, 0), 1);
  const std::string suffix = "\r\nPress ESC to abort the loading process";
  // Thirty records give a text at 10, 20 and 30; the update forced at the end of the load adds one
  // more, whose number is 31.
  EXPECT_EQ(files.messageTexts,
            (Strings{"\r\nBuffering (Objects - 10)" + suffix, "\r\nBuffering (Objects - 20)" + suffix,
                     "\r\nBuffering (Objects - 30)" + suffix, "\r\nBuffering (Objects - 31)" + suffix}));
  // A load without records: its forced update is the first and shows
  // nothing.
  army.UnLoad();
  // Drops the first load's texts, so that the check below sees the second load alone.
  files.messageTexts.clear();
  auto none = Project("[LOCATIONS]\n0 = r\n", false);
  ASSERT_EQ(army.Load(*none, 0), 1);
  EXPECT_TRUE(files.messageTexts.empty());
}

TEST_F(SectionsTest, ReattachFindsTheTargetByTheObjectsOwnInstancePart) {
  // An object of the open project with serial 7 (made outside a load: its
  // instance part is not that of loaded objects).
  files.loading = false;
  auto* outside = new StoreObject(kFamilyStaticModel);
  outside->Load(CString("open (SN) 7"));
  // From here the store owns the object: the fixture's UnLoad destroys it, and the live count in
  // TearDown relies on that.
  const unsigned outsideId = army.AddToArmy(outside, nullptr);
  // An import whose target has serial 7 and whose follower names it.
  files.loading = true;
  files.importing = true;
  // The follower names serial 7 and stands before its target, so the link cannot be settled while
  // its record is read, but only once the section is loaded. By then two objects have serial 7,
  // and the instance part has to tell them apart.
  auto profile = Project("[STATIC_3D_OBJECTS]\n0 = follower (AO) 1 7 0 0 0 (SN) 8\n1 = target (SN) 7\n", true);
  ASSERT_EQ(army.Load(*profile, 0), 1);
  StoreObject* follower = nullptr;
  unsigned targetId = CArmy2::kNoObject;
  for (unsigned id = 1; id < 16; ++id)
    if (StoreObject* object = AsStoreObject(army.GetObject(id))) {
      // Compared by their beginnings, because the kept record also holds the (AO) and (SN) parts.
      if (std::string(object->m_strRecord).rfind("follower", 0) == 0) follower = object;
      if (std::string(object->m_strRecord).rfind("target", 0) == 0) targetId = id;
    }
  ASSERT_NE(follower, nullptr);
  EXPECT_NE(targetId, outsideId);
  // Matching by serial number alone could have picked the object of the open project.
  EXPECT_EQ(follower->m_nAttachedObjectID, targetId);
  EXPECT_EQ(army.GetListCount(LIST_ATTACHED), 1);
}

TEST_F(SectionsTest, SaveThenLoadGivesTheSameRecordsSectionBySection) {
  // Text 1 and model 2 are used by no object, to show that a save leaves them out. The static
  // objects name model 1 before model 0, so the save may number the models differently from the
  // load.
  const char* project =
      "[TEXT]\n0 = 0.5 0.25 0 0 0 0 <{>Arial<}> -16 1 0 0 <{>hello\\nworld<}> (BA) 0.5\n"
      "1 = 0 0 0 0 0 0 <{>Arial<}> 12 0 0 0 <{>second<}>\n"
      "[MODELS]\n0 = <{>tank.x<}> 0\n1 = <{>plane.x<}> 0\n2 = <{>unused.x<}> 0\n"
      "[STATIC_3D_OBJECTS]\n0 = s0\n1 = s1\n2 = M 1 on plane\n3 = M 0 on tank\n"
      "[2D_PRIMITIVES]\n0 = 1 flat\n[3D_PRIMITIVES]\n0 = 2 solid\n"
      "[LABELS]\n0 = 0 0 (TX) first\n1 = 1 0 picture\n"
      "[DYNAMIC_OBJECTS]\n0 = d0\n[COMM_OBJECTS]\n0 = c0\n"
      "[THREAT_DOMES]\nThreatDome = dome\n[LINE_OF_SIGHT]\nLineOfSight = sight\n"
      "[VIDEO_ON_TERRAIN]\nVideoOnTerrain = video\n";
  auto profile = Project(project, false);
  ASSERT_EQ(army.Load(*profile, 0), 1);
  // The models the static objects name, by their records' rest.
  const auto models = [&] {
    std::map<std::string, std::string> named;
    for (unsigned id = 1; id < 64; ++id)
      if (StoreObject* object = AsStoreObject(army.GetObject(id)))
        if (!object->m_strModel.IsEmpty())
          named[static_cast<const char*>(object->m_strRest)] = static_cast<const char*>(object->m_strModel);
    return named;
  };
  const std::map<std::string, std::string> kModels{{"on tank", "tank.x"}, {"on plane", "plane.x"}};
  ASSERT_EQ(models(), kModels);
  Strings loaded = Records();
  // Four static objects, two shapes, two labels, and one each of dynamic, communication, dome,
  // sight and video.
  ASSERT_EQ(loaded.size(), 13u) << ::testing::PrintToString(loaded);
  // A model record's index is the save's own: compare those records by name.
  loaded.erase(std::remove_if(loaded.begin(), loaded.end(),
                              [](const std::string& r) { return r.find(":M ") != std::string::npos; }),
               loaded.end());

  TempDir dir;
  const std::string path = dir.file("sections.ovh");
  CProfile writer;
  ASSERT_EQ(writer.OpenFileForWriting(path.c_str()), 1);
  ASSERT_EQ(army.Save(writer, CString()), 1);
  // The file has to be finished before it is read back below.
  writer.EndWritingFile();

  // Emptied first, so that the records compared below come from the saved file alone. That file is
  // then packed before it is read, which covers the packed form of a saved project too.
  army.UnLoad();
  const std::string written = orvtest::ReadFile(path);
  auto reread = Project(written, true);
  ASSERT_EQ(army.Load(*reread, 0), 1);
  // Every model an object names went out through the MODELS section, the
  // first one included, and the unused one did not.
  EXPECT_EQ(models(), kModels) << written;
  EXPECT_NE(written.find("[MODELS]"), std::string::npos) << written;
  EXPECT_EQ(written.find("unused.x"), std::string::npos) << written;
  // Both lists are sorted because the order of the objects is not part of what is compared. The
  // text label's record must match whole, index included: its text is the single one saved, so it
  // gets index 0 again.
  Strings sorted = Records(), expected = loaded;
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(),
                              [](const std::string& r) { return r.find(":M ") != std::string::npos; }),
               sorted.end());
  std::sort(sorted.begin(), sorted.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sorted, expected) << written;
  // The label's text went out through the TEXT section and came back, the
  // unused text did not go out.
  bool found = false;
  for (unsigned id = 1; id < 64; ++id)
    if (StoreObject* label = AsStoreObject(army.GetObject(id)))
      if (label->m_nFamily == kFamilyTextLabel) {
        found = true;
        // The line break has gone from the record's backslash and n to two characters, out to the
        // file and back again.
        EXPECT_EQ(std::string(label->m_Label.GetText()), "hello\r\nworld");
        EXPECT_EQ(label->m_Label.m_dBackOpacity, 0.5);
        EXPECT_EQ(label->m_Label.m_dTextGreen, 0.25);
        EXPECT_EQ(label->m_Label.m_bBold, 1);
      }
  // Without this, a label lost on the way would leave the checks in the loop unrun and the test
  // would pass.
  EXPECT_TRUE(found);
  EXPECT_EQ(written.find("second"), std::string::npos) << written;
}

// Each per-object writer takes exactly the objects of its own section and
// counts the lines it writes; the section header is written with the first.
TEST_F(SectionsTest, EachSingleObjectWriterTakesOnlyItsOwnFamily) {
  // One object for each of the nine writers in the table below.
  const char* project =
      "[STATIC_3D_OBJECTS]\n0 = s0\n"
      "[2D_PRIMITIVES]\n0 = 1 flat\n[3D_PRIMITIVES]\n0 = 2 solid\n"
      "[LABELS]\n0 = 1 0 picture\n"
      "[DYNAMIC_OBJECTS]\n0 = d0\n[COMM_OBJECTS]\n0 = c0\n"
      "[THREAT_DOMES]\nThreatDome = dome\n[LINE_OF_SIGHT]\nLineOfSight = sight\n"
      "[VIDEO_ON_TERRAIN]\nVideoOnTerrain = video\n";
  auto profile = Project(project, false);
  ASSERT_EQ(army.Load(*profile, 0), 1);
  using Writer = int (CArmy2::*)(CProfile&, CMoveable2*, int&, bool&);
  // The writers share one signature, so a table of member pointers can offer each object to all of
  // them.
  const struct {
    int family;
    Writer write;
  } writers[] = {
      {kFamilyFlatShape, &CArmy2::WriteSingle2DPrimitive}, {kFamilySolidShape, &CArmy2::WriteSingle3DPrimitive},
      {kFamilyPictureLabel, &CArmy2::WriteSingleLable},    {kFamilyStaticModel, &CArmy2::WriteSingle3DStatic},
      {kFamilyDynamic, &CArmy2::WriteSingleDynamic},       {kFamilyComm, &CArmy2::WriteSingleCommObject},
      {kFamilyThreatDome, &CArmy2::WriteSingleThreatDome}, {kFamilyLineOfSight, &CArmy2::WriteSingleLineOfSight},
      {kFamilyVideo, &CArmy2::WriteSingleVideoObj},
  };
  TempDir dir;
  CProfile writer;
  ASSERT_EQ(writer.OpenFileForWriting(dir.file("objects.fly").c_str()), 1);
  int objects = 0;
  for (unsigned id = 1; id < 64; ++id) {
    StoreObject* object = AsStoreObject(army.GetObject(id));
    if (!object) continue;
    ++objects;
    for (const auto& row : writers) {
      SCOPED_TRACE(testing::Message() << "family " << object->m_nFamily << ", writer of " << row.family);
      // Both start afresh for each call, so that the line count and the header flag show what this
      // one writer did.
      int line = 0;
      bool open = false;
      const int written = (army.*row.write)(writer, object, line, open);
      // Nine objects meet nine writers: of the 81 calls, the nine with matching families write one
      // line each, and the others must leave the count and the flag untouched.
      EXPECT_EQ(written, row.family == object->m_nFamily ? 1 : 0);
      EXPECT_EQ(line, written);
      EXPECT_EQ(open, written == 1);
      // A writer that took the object has opened its section, which is closed here before the next
      // writer can open another.
      if (open) writer.EndWrittingSection();
    }
  }
  writer.EndWritingFile();
  // Guards the loop: if a record had failed to load, its writer would not have been tried on an
  // object of its own.
  EXPECT_EQ(objects, 9);
}

}  // namespace
}  // namespace orvtest
