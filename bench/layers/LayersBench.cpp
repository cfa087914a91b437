// The object tree's control against the plain design it replaces: 100,000
// items inserted in groups of 1,000, then every handle asked whether it is
// an item, with as many values that are not. Ours looks handles up in its
// table of live nodes; the reference keeps the same nodes and items and
// answers membership from a std::set of node pointers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "app/layers/tree/GenericTree.h"
#include "app/layers/tree/MyTreeCtrl.h"
#include "app/objects/tree/TreeItem.h"
#include "bench/support/BenchRatio.h"

namespace {

constexpr int kItems = 100000;
constexpr int kPerGroup = 1000;

void BM_TreeCtrlInsertAndIsTreeItem(benchmark::State& state) {
  for (auto _ : state) {
    CMyTreeCtrl tree;
    std::vector<HTREEITEM> handles;
    handles.reserve(kItems);
    HTREEITEM group = 0;
    for (int i = 0; i < kItems; ++i) {
      if (i % kPerGroup == 0) group = tree.InsertItem("group", TVI_ROOT, TVI_LAST);
      handles.push_back(tree.InsertItem("item", group, TVI_LAST));
    }
    long found = 0;
    for (HTREEITEM handle : handles) found += tree.IsTreeItem(handle) + tree.IsTreeItem(handle + 0x13579);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

// The same nodes, items and links; membership from a set of node pointers.
void BM_SetOfNodePointers(benchmark::State& state) {
  for (auto _ : state) {
    CGenericTree root;
    std::set<const CTreeNode*> live;
    std::vector<CTreeNode*> nodes;
    nodes.reserve(kItems);
    CTreeNode* group = nullptr;
    for (int i = 0; i < kItems; ++i) {
      if (i % kPerGroup == 0) {
        group = CGenericTree::CreateNode("group", &root, nullptr);
        group->m_pData = new CTreeItem(group);
        live.insert(group);
      }
      CTreeNode* node = CGenericTree::CreateNode("item", group, nullptr);
      node->m_pData = new CTreeItem(node);
      live.insert(node);
      nodes.push_back(node);
    }
    long found = 0;
    for (const CTreeNode* node : nodes)
      found += static_cast<long>(live.count(node)) +
               static_cast<long>(live.count(reinterpret_cast<const CTreeNode*>(reinterpret_cast<std::uintptr_t>(node) + 0x13579)));
    benchmark::DoNotOptimize(found);
    for (const CTreeNode* node : live) delete node->m_pData;
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}

BENCHMARK(BM_TreeCtrlInsertAndIsTreeItem)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetOfNodePointers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return orvbench::RunWithRatios(argc, argv,
                                 {
                                     {"tree insert and IsTreeItem", "BM_TreeCtrlInsertAndIsTreeItem",
                                      "BM_SetOfNodePointers", "std::set of node pointers"},
                                 });
}
