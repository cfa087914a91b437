// xwrite: writes a binary DirectX model file from a scene description.
//   xwrite OUT.x SCENE.txt    (SCENE "-" reads the description from standard input)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/models/xwrite/XWriter.h"
#include "tools/mpt/cli/ToolMessages.h"

namespace {

const char* const kUsage =
    "usage: xwrite OUT.x SCENE\n"
    "  OUT.x   the model file to write (binary encoding)\n"
    "  SCENE   a scene description, one item a line ('-' for standard input):\n"
    "            float 32|64              the float size (default 32)\n"
    "            cube                     the two-material test cube\n"
    "            mesh [NAME] | unnamed-mesh   the mesh's name (default single_mesh_object)\n"
    "            vertex X Y Z             a vertex\n"
    "            face A B C [D ...]       an n-gon face (material 0)\n"
    "            face-material M          the material of the last face\n"
    "            uv U V                   texture coordinates of the next vertex\n"
    "            material NAME R G B A [TEXTURE]   a named top-level material\n"
    "            inline R G B A [TEXTURE] an inline material of the mesh's list\n"
    "            use NAME                 a reference to a top-level material\n"
    "            uvs-first                texture coordinates before the material list\n"
    "            unknown                  a template and unknown objects to skip\n"
    "            fault count-past-end|index-past-vertices|material-past-list|\n"
    "                  text-header|bad-float-size|bad-magic|truncated\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help")) {
    std::fputs(kUsage, stdout);
    return mpttool::kExitSuccess;
  }
  if (argc != 3) {
    std::fprintf(stderr, "xwrite: OUT.x and SCENE are needed\n%s", kUsage);
    return mpttool::kExitUsage;
  }
  std::stringstream text;
  if (std::string(argv[2]) == "-") {
    text << std::cin.rdbuf();
  } else {
    std::ifstream in(argv[2]);
    if (!in) {
      std::fprintf(stderr, "xwrite: cannot read %s\n", argv[2]);
      return mpttool::kExitFailure;
    }
    text << in.rdbuf();
  }
  tXScene scene;
  std::string error;
  if (!ParseXScene(text.str(), &scene, &error)) {
    std::fprintf(stderr, "xwrite: %s: %s\n", argv[2], error.c_str());
    return mpttool::kExitUsage;
  }
  if (!WriteXFile(argv[1], scene)) {
    std::fprintf(stderr, "xwrite: cannot write %s\n", argv[1]);
    return mpttool::kExitFailure;
  }
  std::printf("wrote %s: %zu vertices, %zu faces\n", argv[1], scene.vertices.size(), scene.faces.size());
  return mpttool::kExitSuccess;
}
