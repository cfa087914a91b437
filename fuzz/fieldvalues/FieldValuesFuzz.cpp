// Fuzz target of the change sets that layer descriptions carry: the input
// builds a change set (ids inside and outside the registry's table, old and
// new values of every kind, arrays nested a little), which is applied
// through the registry to objects of two families (chosen by the input's
// last byte) and then queried back;
// the values go through every conversion and the set through the whole-set
// operations. The input's text after the set (and the whole input) goes to
// the block-width parser. Nothing may assert; the parser answers a width
// that is a number, 0 or above.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/objects/fields/BlockWidthFormat.h"
#include "app/objects/fields/FieldTable.h"
#include "app/objects/fields/FieldValue.h"
#include "app/objects/fields/MapField.h"
#include "app/objects/labels/PictureLabel.h"
#include "app/objects/labels/TextLabel2.h"
#include "app/objects/models/Static3D.h"
#include "app/objects/vehicles/Vehicle3.h"
#include "app/primitives/arrow/Arrow.h"
#include "app/primitives/building/Building.h"
#include "app/primitives/fields/ShapeFieldSetters.h"
#include "app/primitives/poly/Primitive2Poly.h"
#include "app/primitives/rect/Rect.h"
#include "app/primitives/reg/Arc.h"
#include "app/primitives/solids/Sphere.h"
#include "fuzz/ModelFuzz.h"
#include "fuzz/StoreFuzz.h"
#include "wximpl/string/String.h"

namespace {

// Reads the input front to back; past its end every read gives zeros.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool AtEnd() const { return m_pos >= m_size; }
  uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
  void Bytes(void* out, size_t n) {
    auto* bytes = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) bytes[i] = Byte();
  }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(m_data + std::min(m_pos, m_size)), m_size - std::min(m_pos, m_size));
    m_pos = m_size;
    return rest;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

CFieldVariant ReadValue(Reader& in, int depth) {
  switch (in.Byte() % 7) {
    case 1: {
      uint32_t word = 0;
      in.Bytes(&word, sizeof word);
      return CFieldVariant::Unsigned(word);
    }
    case 2: {
      int32_t word = 0;
      in.Bytes(&word, sizeof word);
      return CFieldVariant::Int(word);
    }
    case 3: {
      double value = 0;
      in.Bytes(&value, sizeof value);
      return CFieldVariant::Double(value);
    }
    case 4: {
      std::string text(in.Byte() % 32, '\0');
      for (char& c : text) c = static_cast<char>(in.Byte());
      return CFieldVariant::Text(CString(text.c_str()));
    }
    case 5: {
      CFieldVariantArr array;
      int count = in.Byte() % 6;
      for (int i = 0; i < count; ++i) array.Add(depth < 2 ? ReadValue(in, depth + 1) : CFieldVariant());
      return CFieldVariant(array);
    }
    default: return CFieldVariant();
  }
}

// An id of the table, one next to it (0x2000E, 0x2000F and beyond 0x20065
// included) or any word.
unsigned ReadId(Reader& in) {
  uint8_t pick = in.Byte();
  if (pick < 200) return FieldTableRows()[pick % FieldTableSize()].m_nID;
  if (pick < 250) return 0x20000 + in.Byte();
  uint32_t word = 0;
  in.Bytes(&word, sizeof word);
  return word;
}

void Convert(const CFieldVariant& value) {
  (void)value.ToInt();
  (void)value.ToULong();
  (void)value.ToDouble();
  (void)value.ToString();
  (void)value.ToVariant();
  // The elements, and the reads just outside them, which must be empty.
  for (int i = 0; i < value.ArraySize(); ++i) Convert(value.Array(i));
  if (!value.Array(-1).IsEmpty() || !value.Array(value.ArraySize()).IsEmpty()) std::abort();
}

void CheckWidth(double width) {
  if (!(width >= 0) || !std::isfinite(width)) std::abort();
}

// The store and the model families, made once for the process (making a
// store costs more than an input) and reset after every input. Never
// destroyed: they outlive whatever the exit handlers still touch.
struct Scopes {
  orvfuzz::StoreFuzzScope store;
  orvfuzz::ModelFuzzScope models;
};

Scopes& TheScopes() {
  static Scopes* scopes = new Scopes;
  return *scopes;
}

// Resets the store when the input ends, however it ends.
struct ResetAfterInput {
  orvfuzz::StoreFuzzScope& scope;
  ~ResetAfterInput() {
    CMapField::Erase();
    scope.Reset();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orvfuzz::StoreFuzzScope& scope = TheScopes().store;
  const ResetAfterInput reset{scope};
  scope.army.AddModel(CString("./truck.x"), 0);
  CMapField::Erase();
  BindShapeFieldSetters();

  Reader in(data, size);
  // The input's last byte chooses the families and the names searched.
  const size_t seed = size ? data[size - 1] : 0;
  CFieldValueMap change;
  // The mode of the applied set: the unconditional bit or not, never the
  // query bit.
  change.m_nFlags = in.Byte() & (CFieldValueMap::kUnconditional | CFieldValueMap::kOpen);
  const unsigned mask = in.Byte() * 0x01010101u;
  int entries = in.Byte() % 24;
  for (int i = 0; i < entries && !in.AtEnd(); ++i) {
    unsigned id = ReadId(in);
    OldAndNewVar pair;
    pair.m_OldValue = ReadValue(in, 0);
    pair.m_NewValue = ReadValue(in, 0);
    Convert(pair.m_OldValue);
    Convert(pair.m_NewValue);
    if (in.Byte() & 1)
      change.m_map[id] = pair;
    else
      change.UpdateAt(id, pair.m_OldValue, pair.m_NewValue);
  }

  const std::function<std::unique_ptr<CMoveable2>()> families[] = {
      [] { return std::make_unique<CPrimitive2Rect>(); },     [] { return std::make_unique<CPrimitive2Arrow>(); },
      [] { return std::make_unique<CPrimitive2Arrow3D>(); },  [] { return std::make_unique<CPrimitive2Arc>(); },
      [] { return std::make_unique<CTextLabel2>(0); },        [] { return std::make_unique<CPictureLabel>(1); },
      [] { return std::make_unique<C3DStatic2>(1); },         [] { return std::make_unique<CVehicle3>(1, 0); },
      [] { return std::make_unique<CPrimitive2Sphere>(); },
      [] { return std::make_unique<CPrimitive2Poly>(CPrimitive2Poly::kKindPolygon); },
      [] { return std::make_unique<CPrimitive2Building>(0); },
  };
  // Two families an input (its last byte) chooses, the same one twice
  // included: an object's whole field map costs thousands of allocations,
  // and every family in every input would make the target slow.
  constexpr size_t kFamilies = std::size(families);
  for (const size_t which : {seed % kFamilies, (seed / kFamilies + seed * 5 + 3) % kFamilies}) {
    std::unique_ptr<CMoveable2> object = families[which]();
    object->SetRedraw(0);
    object->PropFieldUpdateData(&change);
    CFieldValueMap reported(CFieldValueMap::kQuery | CFieldValueMap::kOpen);
    object->PropFieldUpdateData(&reported);
    // Every field it reports is one of the registry's; one of their names
    // (chosen by the input) finds a field again. A name search builds the
    // object's whole field map and sorts the registry, so searching every
    // name would cost each input hundreds of maps.
    size_t index = 0;
    const size_t searched = reported.m_map.empty() ? 0 : seed % reported.m_map.size();
    for (const auto& entry : reported.m_map) {
      const CFieldBase* field = CMapField::GetObject().GetField(entry.first);
      if (!field) std::abort();
      if (index++ == searched) (void)CMapField::GetObject().GetFieldIdBy(field->m_strScriptName, object.get());
    }
    CFieldValueMap asked;
    asked.SetLoadForDefaultFields(object.get());
  }

  CFieldValueMap copy(change);
  copy.Switch();
  (void)copy.GetUnEqualFields(change);
  copy.RemoveEqual(change);
  copy += change;
  (void)(copy - change);
  copy.PropertyRemoveMask(mask);
  (void)copy.GetMultiFieldValue();
  copy.CleanValues();
  copy.RemoveEmpty();

  CBlockWidthFormat format;
  const std::string rest = in.Rest();
  CheckWidth(format.GetBlockWidth(CString(rest.c_str())));
  CheckWidth(format.GetBlockWidth(CString(std::string(reinterpret_cast<const char*>(data), size).c_str())));
  return 0;
}
