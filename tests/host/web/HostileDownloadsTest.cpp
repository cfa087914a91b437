// Objects of a project whose files come by address from a server that fails
// them, through the host: a model, a picture label, a polygon's texture, an
// imagery layer and a model package, each named by an http:// address on a
// hostile server of the test's own, which answers every request in one way:
// 404, silence, a body cut short of its announced length, or a body of
// junk. The page opens one project per kind, one after another, and then a
// project of all five at once, drawing frames meanwhile. Whatever the
// server does, the viewer goes on drawing, the files are asked for, and the
// host ends cleanly with nothing left. A failure that comes back while its
// project is open is reported (to the log, and to the objects that show
// the file) on the viewer's thread; one still held when the project closes
// is aborted. (A failed
// download's report once crashed the viewer: the download thread handed a
// picture's type to the application as if it were a model's instance.)
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/program/HostFixture.h"
#include "tests/host/program/PageLog.h"
#include "tests/support/hostile/HostileHttpServer.h"
#include "tests/support/mpt/GreyDatabase.h"

namespace hostile_downloads_test {
namespace {

constexpr int kW = 160, kH = 120;
constexpr int kSide = orvtest::kGreySide;

// How the server answers every request.
enum class tFailure { k404, kSilent, kCut, kJunk };

struct tCase {
  const char* name;
  tFailure failure;
  // The frames the page draws after each project's view is complete: a
  // silent server holds its downloads until the project closes, which
  // aborts them; the others have answered long before.
  int framesEach;
  // How long the page draws the project of all kinds: long enough for a
  // silent server's downloads to be given up by the network's low-speed
  // rule (no download may sit silent for more than a few seconds), so that
  // their failures come back while the project is open.
  int allKindsMs;
};

const tCase kCases[] = {
    {"404", tFailure::k404, 20, 0},
    {"silent", tFailure::kSilent, 10, 6500},
    {"cut", tFailure::kCut, 20, 0},
    {"junk", tFailure::kJunk, 20, 0},
};

orvtest::HostileScript Script(tFailure failure) {
  switch (failure) {
    case tFailure::k404:
      return [](orvtest::HostileWriter& out, const std::string&) {
        out.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\nConnection: close\r\n\r\nnot found");
      };
    case tFailure::kSilent:
      // Reads the request and says nothing until the client leaves.
      return [](orvtest::HostileWriter& out, const std::string&) {
        while (out.Pause(50)) {
        }
      };
    case tFailure::kCut:
      return [](orvtest::HostileWriter& out, const std::string&) {
        out.Send(orvtest::HostileHttpServer::Head("Content-Length: 100000") + std::string(100, 'x'));
      };
    case tFailure::kJunk:
      return [](orvtest::HostileWriter& out, const std::string&) {
        std::string junk(3000, '\0');
        for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919 + 13) % 251);
        out.Send(orvtest::HostileHttpServer::Head("Content-Length: " + std::to_string(junk.size())) + junk);
      };
  }
  return nullptr;
}

// One kind of object whose file comes by address: the project sections
// that name it at url.
struct tKind {
  const char* name;
  const char* file;
  std::string (*sections)(const std::string& url);
};

std::string Model(const std::string& url) {
  return "[STATIC_3D_OBJECTS]\n0 = 0 100 0 0 256 -256 0 45 0 0 (MdlSrc) <{>" + url + "<}>\n";
}
std::string PictureLabel(const std::string& url) {
  return "[BITMAPS]\n0 = " + url + "\n[LABELS]\n0 = 1 0 8 200 -200 150 0\n";
}
std::string Texture(const std::string& url) {
  return "[2D_PRIMITIVES]\n0 = 1 1 0 0 0 230 40 40 2 4 100 0 -100 200 0 -100 200 0 -200 100 0 -200 (TxrSrc) <{>" +
         url + "<}> 0 1 1 0\n";
}
std::string Imagery(const std::string& url) {
  return "[2D_PRIMITIVES]\n0 = 11 1 0 0 0 255 255 255 2 4 300 0 -300 400 0 -300 400 0 -400 300 0 -400 (GTD) <{>" + url +
         "<}> <{><}> (GTL) 300 -300 400 -400\n";
}
std::string Package(const std::string& url) {
  return "[STATIC_3D_OBJECTS]\n0 = 0 100 0 0 300 -150 0 0 0 0 (MdlSrc) <{>" + url + "<}>\n";
}

const tKind kKinds[] = {
    {"model", "cube.x", Model},
    {"picture label", "marker.png", PictureLabel},
    {"texture", "chk.png", Texture},
    {"imagery", "layer.png", Imagery},
    {"package", "house.xpc", Package},
};

std::string Header(const std::string& database) {
  char start[160];
  std::snprintf(start, sizeof start,
                "[START_POSITION]\nX=%d\nY=%d\nHeight=700\nYaw=0\nPitch=0\nCameraDeltaPitch=-90\n", kSide / 2,
                -kSide / 2);
  return "[MPT]\nFileName=" + database + "\n" + start;
}

// The sections of several kinds in one project: each section once, its
// records numbered on.
std::string AllKinds(const std::string& folderUrl) {
  std::string objects = "[STATIC_3D_OBJECTS]\n", shapes = "[2D_PRIMITIVES]\n";
  int object = 0, shape = 0;
  std::string rest;
  for (const tKind& kind : kKinds) {
    const std::string text = kind.sections(folderUrl + "/all/" + kind.file);
    const size_t line = text.find("\n0 = ");
    const std::string record = text.substr(line + 5);
    if (text.rfind("[STATIC_3D_OBJECTS]", 0) == 0)
      objects += std::to_string(object++) + " = " + record;
    else if (text.rfind("[2D_PRIMITIVES]", 0) == 0)
      shapes += std::to_string(shape++) + " = " + record;
    else
      rest += text;
  }
  return objects + shapes + rest;
}

class HostileDownloads : public hosttest::Host, public ::testing::WithParamInterface<tCase> {};

TEST_P(HostileDownloads, FailedFilesOfEveryKindLeaveTheViewerDrawing) {
  const tCase& c = GetParam();
  std::string error;
  ASSERT_TRUE(orvtest::GreyDatabase(dir.file("grey.mpt"), &error)) << error;
  orvtest::HostileHttpServer server(Script(c.failure));
  const std::string folderUrl = server.Url("/f");

  // One project per kind, then all kinds at once.
  std::vector<std::string> projects;
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    const std::string path = dir.file("kind" + std::to_string(k) + ".ovh");
    std::ofstream(path, std::ios::binary)
        << Header(dir.file("grey.mpt")) << kKinds[k].sections(folderUrl + "/" + std::to_string(k) + "/" + kKinds[k].file);
    projects.push_back(path);
  }
  const std::string all = dir.file("all.ovh");
  std::ofstream(all, std::ios::binary) << Header(dir.file("grey.mpt")) << AllKinds(folderUrl);
  projects.push_back(all);

  std::string page =
      "var complete = false, drawn = [];\n"
      "plugin.setEventSite({ OnRenderQualityChanged: function (q) { complete = q == 100; } });\n"
      "function open(path, ms) {\n"
      "  complete = false;\n"
      "  plugin.LoadEx(path, '', '', false);\n"
      "  host.runUntil(function () { return complete; }, 60000);\n"
      "  host.idle(" + std::to_string(c.framesEach) + ");\n"
      "  var since = host.elapsedMs();\n"
      "  host.runUntil(function () { return host.elapsedMs() - since >= ms; });\n"
      "  drawn.push(complete ? 1 : 0);\n"
      "}\n";
  for (const std::string& project : projects)
    page += "open('" + project + "', " + std::to_string(project == all ? c.allKindsMs : 0) + ");\n";
  page += "host.log('drawn ' + drawn.join(' '));\n";
  const orvtest::tToolRun run = Run("--page " + Page("page.js", page) + " --size " + std::to_string(kW) + "x" +
                                    std::to_string(kH) + " --timeout 240 --idle-ms 20");
  server.Stop();
  ASSERT_EQ(run.code, 0) << run.err << run.out;
  EXPECT_NE(run.err.find(hosttest::kNothingLeft), std::string::npos) << run.err;
  // Every project drew a complete view.
  EXPECT_EQ(hosttest::Logged(run.out)["drawn"], std::vector<double>(projects.size(), 1)) << run.out;
  // Every file was asked for: the kinds one by one and all at once.
  EXPECT_GE(server.Requests(), static_cast<int>(2 * std::size(kKinds))) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileDownloads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<tCase>& info) {
                           std::string name = info.param.name;
                           return name == "404" ? std::string("NotFound") : name;
                         });

}  // namespace
}  // namespace hostile_downloads_test
