// mptheader: prints the header of a terrain database (or header file) as the
// engine's header reader reads it.
//   mptheader FILE
#include <cstdio>
#include <string>

#include "engine/streaming/mpt/Header.h"
#include "tools/mpt/container/MptWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mptheader FILE\n");
    return 1;
  }
  CHeader header;
  if (header.Init(argv[1]) != 0) {
    std::fprintf(stderr, "mptheader: %s: not a terrain database or header file, or its header is damaged\n", argv[1]);
    return 1;
  }
  const std::string text = CMptWriter::HeaderText(header.m_Tree, true);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}
