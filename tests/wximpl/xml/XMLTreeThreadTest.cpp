// Key trees and threads (run under ThreadSanitizer): trees parsed, read and
// written on four threads at once, each with its own tree, share no process
// state; trees may be destroyed on another thread than the one that parsed
// them, or after their thread has ended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/wximpl/xml/HeaderFixture.h"
#include "wximpl/xml/XMLTree.h"

namespace {

TEST(XMLTreeThreads, FourThreadsParseReadAndWriteAtOnce) {
  const std::string& text = xmlfixture::kHeader;
  std::atomic<int> failures{0};
  std::atomic<int> ready{0};
  auto work = [&](int seed) {
    ready.fetch_add(1);
    while (ready.load() < 4) std::this_thread::yield();  // start together
    for (int round = 0; round < 200; ++round) {
      std::vector<char> exact(text.begin(), text.end());
      CXMLTree tree;
      tree.m_pRoot->m_pShared->m_nFilter = round & 1;
      if (!tree.ReadFromBuffer(exact.data(), static_cast<int>(exact.size()))) ++failures;
      CXMLNode* root = tree.m_pRoot;
      int block = 0;
      double origin = 0;
      float scale = 0;
      root->GetKey("Header\\Map0\\MaxBlockSize", &block);
      root->GetKey("Header\\Origin", &origin);
      root->GetKey("Header\\Map0\\Scale", &scale);
      if (block != 65536 || origin != -1.25e-3 || scale != 0.5f) ++failures;
      root->SetKey("Header\\Ratio", seed + round / 8.0);
      double back = 0;
      root->GetKey("Header\\Ratio", &back);
      if (back != seed + round / 8.0) ++failures;
      std::vector<char> out(static_cast<size_t>(root->GetTextSize(1, 0, 1)) + 1);
      int length = 0;
      tree.WriteToBuffer(out.data(), &length, 1);
      CXMLTree again;
      if (!again.ReadFromBuffer(out.data(), length)) ++failures;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) threads.emplace_back(work, i);
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(XMLTreeThreads, TreesOutlivingTheirThreadsAreFreed) {
  // A process-wide tree, destroyed after this thread's storage has ended,
  // and trees parsed on a thread and destroyed on another: nothing leaks
  // (checked by LeakSanitizer).
  std::string big = "<Big>";
  for (int i = 0; i < 4000; ++i) big += "<Entry index=\"" + std::to_string(i) + "\">value</Entry>";
  big += "</Big>";
  static CXMLTree kept;
  ASSERT_EQ(kept.ReadFromBuffer(big.data(), static_cast<int>(big.size())), 1);
  auto* moved = new CXMLTree;
  std::thread([&] {
    CXMLTree local;
    ASSERT_EQ(local.ReadFromBuffer(big.data(), static_cast<int>(big.size())), 1);
    ASSERT_EQ(moved->ReadFromBuffer(big.data(), static_cast<int>(big.size())), 1);
  }).join();
  delete moved;
  CXMLTree again;
  ASSERT_EQ(again.ReadFromBuffer(big.data(), static_cast<int>(big.size())), 1);
}

}  // namespace
