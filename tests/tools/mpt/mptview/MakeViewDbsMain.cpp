// make_mptview_dbs DIR: builds the databases of mptview's tests into DIR.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/tools/mpt/mptview/ViewDbs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_mptview_dbs DIR\n");
    return 2;
  }
  std::error_code made;
  std::filesystem::create_directories(argv[1], made);
  std::string error;
  if (!viewdbs::MakeViewDbs(argv[1], &error)) {
    std::fprintf(stderr, "make_mptview_dbs: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
