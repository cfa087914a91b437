// A table of the models' own engine calls for tests: each call is recorded
// by name with its numbers and answers the test's code (the engine's
// "not provided" 20012 unless set), without calling the engine.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/objects/models/ModelEngine.h"

namespace orvtest {

// Stands in for the engine by installing a table of function pointers whose entries note the call
// and return a chosen code. The entries are lambdas without captures, so they reach the live
// recorder through a static pointer that the constructor sets and the destructor clears. Construct
// the recorder before the code under test makes its calls, and keep only one alive at a time.
// Output parameters stay unwritten, except for the histogram's bins.
struct tModelCall {
  std::string name;
  std::vector<double> args;
};

class ModelRecorder {
 public:
  ModelRecorder() {
    s_current = this;
    SetModelEngineCalls(&kCalls);
  }
  ~ModelRecorder() {
    SetModelEngineCalls(nullptr);
    s_current = nullptr;
  }
  ModelRecorder(const ModelRecorder&) = delete;
  ModelRecorder& operator=(const ModelRecorder&) = delete;

  // Returns copies in the order the calls were made; an empty result means the name was never
  // called.
  std::vector<tModelCall> Calls(const std::string& name) const {
    std::vector<tModelCall> out;
    for (const tModelCall& c : calls)
      if (c.name == name) out.push_back(c);
    return out;
  }

  std::vector<tModelCall> calls;
  // Keyed by the recorded name: answers["CPTSetParam3"] = 0 makes that call return 0, while names
  // without an entry keep returning 20012.
  std::map<std::string, int> answers;
  // What CPTGetHistogram writes.
  std::vector<int> histogram;

 private:
  static int Record(const char* name, std::vector<double> args) {
    s_current->calls.push_back({name, std::move(args)});
    const auto found = s_current->answers.find(name);
    return found == s_current->answers.end() ? 20012 : found->second;
  }
  static int Position(const char* name) { return Record(name, {}); }
  static int Histogram(int* bins) {
    // Writes at most 256 bins, and no more than the test supplied, leaving the rest of the
    // caller's array as it was. The bins are filled whatever code is then returned.
    for (size_t i = 0; i < s_current->histogram.size() && i < 256; ++i) bins[i] = s_current->histogram[i];
    return Record("CPTGetHistogram", {});
  }

  static inline ModelRecorder* s_current = nullptr;
  // The entries are matched to the table's members by position, so their order must follow
  // tModelEngineCalls. Pointer arguments are left out of the record, and integers and modes are
  // stored as doubles.
  static inline const tModelEngineCalls kCalls = {
      [](void*, double size) { return Record("SetBestFitSize", {size}); },
      [](void*, double rate) { return Record("SetAnimationRate", {rate}); },
      [](void*, double*, double*, double*, double*, double*, double*, double*) {
        return Position("VideoGetOriginalPosition");
      },
      [](void*, double*, double*, double*, double*, double*, double*, double*) {
        return Position("VideoGetCurrentPosition");
      },
      [](void*, _CPT_DATA_FORMAT*) { return Record("CPTGetDataFormat", {}); },
      [](void*, int* bins) { return Histogram(bins); },
      [](void*, int*, double*, double*, double*, char**, char**, char**, char**) {
        return Record("CPTGetOriginalLocation", {});
      },
      [](void*, int on, double x1, double y1, double z1, double x2, double y2, double z2, double x3, double y3,
         double z3, int kind) {
        return Record("CPTSetAddObjectLimit", {double(on), x1, y1, z1, x2, y2, z2, x3, y3, z3, double(kind)});
      },
      [](void*, double v) { return Record("CPTSetHighQuality", {v}); },
      [](void*, double v) { return Record("CPTSetMaxPointSize", {v}); },
      [](void*, _CPT_PALETTE_MODE mode, unsigned long*, unsigned char*, double a, double b, int automatic) {
        return Record("CPTSetModelPalette", {double(mode), a, b, double(automatic)});
      },
      [](void*, double v) { return Record("CPTSetParam3", {v}); },
      [](void*, double v) { return Record("CPTSetPointSize", {v}); },
      [](void*, double v) { return Record("CPTSetQualityDiffHighMedium", {v}); },
  };
};

}  // namespace orvtest
