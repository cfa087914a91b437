// fltwrite: writes a big-endian OpenFlight model file from a scene description.
//   fltwrite OUT.flt SCENE.txt    (SCENE "-" reads the description from standard input)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/models/fltwrite/FltWriter.h"
#include "tools/mpt/cli/ToolMessages.h"

namespace {

const char* const kUsage =
    "usage: fltwrite OUT.flt SCENE\n"
    "  OUT.flt  the model file to write\n"
    "  SCENE    a scene description, one item a line ('-' for standard input):\n"
    "             box [SIZE]                 the six-sided test box\n"
    "             texture NAME [PATTERN]     a texture palette entry\n"
    "             vertex 68|69|70|71 X Y Z [U V]   a vertex palette record\n"
    "             push | pop                 a level\n"
    "             matrix M00 .. M33          a matrix, row by row\n"
    "             lod SWITCH-IN SWITCH-OUT   a level-of-detail node\n"
    "             face PATTERN TRANSPARENCY A B C [D ...]   a face and its vertex list\n"
    "             group | object | comment   records a reader passes over\n"
    "             fault zero-length|short-length|offset-off-palette|\n"
    "                   record-past-file|deep-nesting|pop-at-level-zero\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
    std::fputs(kUsage, stdout);
    return mpttool::kExitSuccess;
  }
  if (argc != 3) {
    std::fprintf(stderr, "fltwrite: OUT.flt and SCENE are needed\n%s", kUsage);
    return mpttool::kExitUsage;
  }
  std::stringstream text;
  if (std::string(argv[2]) == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "fltwrite: cannot read %s\n", argv[2]);
      return mpttool::kExitFailure;
    }
    text << in.rdbuf();
  }
  tFltScene scene;
  std::string error;
  if (!ParseFltScene(text.str(), &scene, &error)) {
    std::fprintf(stderr, "fltwrite: %s: %s\n", argv[2], error.c_str());
    return mpttool::kExitUsage;
  }
  if (!WriteFltFile(argv[1], scene)) {
    std::fprintf(stderr, "fltwrite: cannot write %s\n", argv[1]);
    return mpttool::kExitFailure;
  }
  std::printf("wrote %s: %zu vertices, %zu records\n", argv[1], scene.vertices.size(), scene.items.size());
  return mpttool::kExitSuccess;
}
