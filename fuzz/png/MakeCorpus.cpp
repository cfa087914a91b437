// Writes the small PNG cases of the tests' support as "<name>.png" into the
// folder given, to seed the PNG fuzz corpus.
#include <cstdio>
#include <string>

#include "tests/support/image/PngImage.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: png_corpus_maker FOLDER\n");
    return 2;
  }
  for (const orvtest::PngCase& c : orvtest::SmallPngCases()) {
    const std::string path = std::string(argv[1]) + "/" + c.name + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(c.bytes.data(), 1, c.bytes.size(), file) != c.bytes.size()) return 1;
    std::fclose(file);
  }
  return 0;
}
