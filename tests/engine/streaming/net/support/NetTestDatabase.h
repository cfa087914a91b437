// A small terrain database for the network tests: a root block (level 0,
// with side blocks and a sub-block table) and two sons, each with 16
// sub-blocks of distinct bytes; the root's third and fourth sons do not
// exist. Written with our database writer, so mptserve serves it as it
// serves any database.
#pragma once

#include <string>
#include <vector>

#include "engine/streaming/mpt/BlockRecord.h"
#include "wximpl/xml/XMLTree.h"

namespace nettest {

struct TestBlock {
  long long pos = 0;             // file position of the BIGBOX
  BIGBOX box{};
  std::string side;              // side data
  std::vector<std::string> subs; // the 16 sub-blocks
  int Size() const { return 96 + box.nLength; }
};

struct TestDatabase {
  std::string path;
  std::vector<TestBlock> blocks;  // [0] the root, [1] and [2] its sons
  const TestBlock& Root() const { return blocks[0]; }
};

// The map handle written into the header.
extern const GUID kTestMapHandle;

// Writes the database to dir/name.
TestDatabase WriteTestDatabase(const std::string& dir, const std::string& name);
// The header keys of the database (a root named "MPTHeader").
void FillTestHeader(CXMLTree& tree, long long entryPos, int entrySize);

}  // namespace nettest
