// The object store against plain standard containers:
//   - registering 50,000 objects (AddToArmy) and finding each again by its
//     serial text (FindSerial), against inserting the same serial texts
//     into a std::unordered_map and finding each;
//   - one frame's step of 5,000 objects of list 0 (MoveAll), against a loop
//     over a std::vector of the same objects calling the same Step.
// The objects are made once; each round registers them in a fresh store,
// whose destruction leaves them to their owner.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/objects/moveable/Moveable2.h"
#include "app/objects/store/Army2.h"
#include "bench/support/BenchRatio.h"

namespace {

constexpr int kRegistered = 50000;
constexpr int kStepped = 5000;

// A placeable object whose step counts.
class BenchObject : public CMoveable2 {
 public:
  // The list is chosen per object, so one class serves both measurements: list 1 for registering
  // and finding, LIST_DYNAMIC for stepping.
  explicit BenchObject(int list) : CMoveable2(1), m_nList(list) {}
  int GetDefaultList() override { return m_nList; }
  int SetPosition(double, double, double, double, double, double) override { return 1; }
  int IsValid() override { return 1; }
  CString GetType() override { return CString("Bench"); }
  void* GetNextInstance(int&) const override { return nullptr; }
  CMoveable2* CreateCopy(int) override { return nullptr; }
  void GetMinMaxBox(_LomixVec& min, _LomixVec& max) override { min = max = _LomixVec{0, 0, 0}; }
  // Step does almost nothing beyond counting, so the time measured is mostly that of reaching each
  // object.
  int Step() override { return ++m_nSteps; }

  int m_nList;
  long m_nSteps = 0;
};

// Each object has its own heap allocation, so the raw pointers handed to a store stay valid when
// the vector itself is moved. The serial is set here, before SerialTexts reads it.
std::vector<std::unique_ptr<BenchObject>> MakeObjects(int count, int list) {
  std::vector<std::unique_ptr<BenchObject>> objects;
  objects.reserve(count);
  for (int i = 0; i < count; ++i) {
    objects.push_back(std::make_unique<BenchObject>(list));
    objects.back()->SetSerialNumber();
  }
  return objects;
}

std::vector<std::unique_ptr<BenchObject>>& Registered() {
  static auto objects = MakeObjects(kRegistered, 1);
  return objects;
}

// The texts follow the order of Registered(), which is called during this initialisation. The
// objects are therefore complete first and, as statics, destroyed after the texts.
std::vector<CString>& SerialTexts() {
  static std::vector<CString> texts = [] {
    std::vector<CString> made;
    for (const auto& object : Registered()) made.push_back(object->GetUniqSerial());
    return made;
  }();
  return texts;
}

void BM_StoreAddToArmyAndFindSerial(benchmark::State& state) {
  // Both statics are fetched before the loop, so making 50,000 objects and their texts stays out
  // of the timing.
  auto& objects = Registered();
  const auto& texts = SerialTexts();
  for (auto _ : state) {
    CArmy2 army;
    for (const auto& object : objects) {
      // The objects outlive each round's store, so the ID left from the previous round is cleared
      // before they are registered again.
      object->m_nObjectID = CMoveable2::kNoObject;
      army.AddToArmy(object.get(), nullptr);
    }
    long found = 0;
    for (const CString& text : texts) found += army.FindSerial(text) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kRegistered);
}

void BM_UnorderedMapInsertAndFind(benchmark::State& state) {
  const auto& texts = SerialTexts();
  for (auto _ : state) {
    std::unordered_map<std::string, unsigned> map;
    unsigned id = 0;
    // Keys are std::string, so a temporary is built from the text here and again for each find;
    // that cost is part of the reference.
    for (const CString& text : texts) map.emplace(static_cast<const char*>(text), ++id);
    long found = 0;
    for (const CString& text : texts) found += map.find(static_cast<const char*>(text)) != map.end();
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kRegistered);
}

// Member order matters: objects is built before army and destroyed after it, so the store never
// outlives the objects it was given.
struct tStepped {
  std::vector<std::unique_ptr<BenchObject>> objects = MakeObjects(kStepped, LIST_DYNAMIC);
  CArmy2 army;
  tStepped() {
    for (const auto& object : objects) army.AddToArmy(object.get(), nullptr);
  }
};

tStepped& Stepped() {
  static tStepped stepped;
  return stepped;
}

void BM_StoreMoveAll(benchmark::State& state) {
  tStepped& stepped = Stepped();
  for (auto _ : state) stepped.army.MoveAll();
  state.SetItemsProcessed(state.iterations() * kStepped);
}

void BM_VectorStepLoop(benchmark::State& state) {
  // This is the same set BM_StoreMoveAll steps, so both run over identical objects in memory and
  // m_nSteps keeps growing across the two.
  tStepped& stepped = Stepped();
  // Plain base pointers are gathered before timing, leaving only the walk and the Step call in the
  // loop.
  std::vector<CMoveable2*> objects;
  for (const auto& object : stepped.objects) objects.push_back(object.get());
  for (auto _ : state)
    for (CMoveable2* object : objects) object->Step();
  state.SetItemsProcessed(state.iterations() * kStepped);
}

BENCHMARK(BM_StoreAddToArmyAndFindSerial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnorderedMapInsertAndFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreMoveAll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VectorStepLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The second and third strings of each entry repeat the names registered by BENCHMARK above, so
  // a renamed function needs its string changed too.
  return orvbench::RunWithRatios(
      argc, argv,
      {
          {"AddToArmy+FindSerial of 50,000 objects", "BM_StoreAddToArmyAndFindSerial", "BM_UnorderedMapInsertAndFind",
           "std::unordered_map insert+find of their serial texts"},
          {"MoveAll over 5,000 list-0 objects", "BM_StoreMoveAll", "BM_VectorStepLoop",
           "a loop over std::vector calling the same Step"},
      });
}
