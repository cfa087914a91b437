// mptcat: streams a terrain database around a position and writes it as PNG.
//   mptcat NAME [--at X Y] [--level L] -o OUT.png [--heights OUT.png]
#include "tools/mpt/mptcat/MptCat.h"

int main(int argc, char** argv) { return mptcat::Run(argc, argv); }
