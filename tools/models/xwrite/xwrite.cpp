// xwrite: writes a binary DirectX model file from a scene description.
//   xwrite OUT.x SCENE.txt    (SCENE "-" reads the description from standard input)
#include <string>

#include "tools/models/xwrite/XWriter.h"
#include "tools/mpt/cli/DescriptionTool.h"

namespace {

// The runner prints this text as it stands, through fputs or a "%s", so a percent sign in it needs
// no escaping. It ends in a newline because nothing is printed after it.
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

// The scene is the state the three callbacks share: parse fills it, then write and summary read
// it. They capture it by reference, which holds because it lives in main until the runner returns.
int main(int argc, char** argv) {
  tXScene scene;
  mpttool::tDescriptionTool tool;
  tool.name = "xwrite";
  tool.usage = kUsage;
  tool.what = "OUT.x and SCENE";
  // Turns the parser's true or false into the runner's convention, where an empty string is
  // success. A failure that left error empty would be taken as success.
  tool.parse = [&scene](const std::string& text) {
    std::string error;
    return ParseXScene(text, &scene, &error) ? std::string() : error;
  };
  tool.write = [&scene](const std::string& out) { return WriteXFile(out, scene); };
  // Called after the write: 8 vertices and 6 faces end the line as "8 vertices, 6 faces".
  tool.summary = [&scene]() {
    return std::to_string(scene.vertices.size()) + " vertices, " + std::to_string(scene.faces.size()) + " faces";
  };
  return mpttool::RunDescriptionTool(argc, argv, tool);
}
