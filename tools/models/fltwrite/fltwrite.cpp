// fltwrite: writes a big-endian OpenFlight model file from a scene description.
//   fltwrite OUT.flt SCENE.txt    (SCENE "-" reads the description from standard input)
#include <string>

#include "tools/models/fltwrite/FltWriter.h"
#include "tools/mpt/cli/DescriptionTool.h"

namespace {

// Turns a text scene description into a big-endian OpenFlight file by giving three callbacks to a
// shared tool runner. The callbacks work on one scene: parsing fills it, while writing and the
// summary read it, so parsing has to come first. The runner's result is returned unchanged as the
// exit code.
const char* const kUsage =
    "usage: fltwrite OUT.flt SCENE\n"
    "  OUT.flt  the model file to write\n"
    "  SCENE    a scene description, one item a line ('-' for standard input):\n"
    "             box [SIZE]                 the six-sided test box, edge SIZE above 0 (default 1)\n"
    "             texture NAME [PATTERN]     a texture palette entry\n"
    "             vertex 68|69|70|71 X Y Z [U V]   a vertex palette record\n"
    "             push | pop                 a level\n"
    "             matrix M00 .. M33          a matrix, row by row\n"
    "             lod SWITCH-IN SWITCH-OUT   a level-of-detail node\n"
    "             face PATTERN TRANSPARENCY A B C [D ...]   a face and its vertex list\n"
    "             group | object | comment   records a reader passes over\n"
    "             fault zero-length|short-length|offset-off-palette|\n"
    "                   record-past-file|deep-nesting|pop-at-level-zero\n"
    "exit codes: 0 written, 1 a file cannot be read or written, 2 a bad option or description\n";

}  // namespace

int main(int argc, char** argv) {
  // Lives in main because the callbacks hold references to it; it must outlast the run.
  tFltScene scene;
  mpttool::tDescriptionTool tool;
  tool.name = "fltwrite";
  tool.usage = kUsage;
  tool.what = "OUT.flt and SCENE";
  tool.parse = [&scene](const std::string& text) {
    std::string error;
    // An empty string stands for success, so a failed parse has to come with a message.
    return ParseFltScene(text, &scene, &error) ? std::string() : error;
  };
  tool.write = [&scene](const std::string& out) { return WriteFltFile(out, scene); };
  // Counts vertices and hierarchy items but not textures: 2 textures, 3 vertices and 3 items give
  // "3 vertices, 3 records".
  tool.summary = [&scene]() {
    return std::to_string(scene.vertices.size()) + " vertices, " + std::to_string(scene.items.size()) + " records";
  };
  return mpttool::RunDescriptionTool(argc, argv, tool);
}
