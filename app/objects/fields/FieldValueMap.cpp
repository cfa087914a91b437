/*
 * Keeps a set of field changes that is walked in the order of a fixed-size hash map, although a
 * sorted map holds the pairs. Put stamps an id when it is added, WalkOrder sorts the ids by bucket
 * and stamp, and GetNextID steps through a stored copy of that order. Copying and merging replay
 * the source's walk through Put, so the order of the target follows from it. UpdateValue carries
 * the changes into members, while IFieldExchange lets an object fill an open query set to learn
 * which ids it exposes.
 */
#include "app/objects/fields/FieldValueMap.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <tuple>

#include "app/objects/fields/FieldBase.h"
#include "app/objects/fields/FieldExchange.h"
#include "app/objects/fields/MapField.h"
#include "wximpl/base/Assert.h"

// Replaying the walk gives new stamps, so the order inside a bucket is reversed in the copy. If
// 0x20001 and then 0x20002 were added, the source walks 0x20002 first and the copy walks 0x20001
// first.
CFieldValueMap::CFieldValueMap(const CFieldValueMap& other) : m_nFlags(other.m_nFlags) {
  for (unsigned id : other.WalkOrder()) Put(id, other.m_map.at(id));
}

CFieldValueMap& CFieldValueMap::operator=(const CFieldValueMap& other) {
  // Without this test, clearing the entries below would empty the source as well.
  if (&other == this) return *this;
  m_map.clear();
  m_Added.clear();
  for (unsigned id : other.WalkOrder()) Put(id, other.m_map.at(id));
  m_nFlags = other.m_nFlags;
  return *this;
}

void CFieldValueMap::Init() {
  m_map.clear();
  // The stamp counter is not reset. Only the comparison between stamps counts, so later entries
  // may go on from the higher number.
  m_Added.clear();
  m_nFlags = kUnconditional;
}

void CFieldValueMap::Put(unsigned id, const OldAndNewVar& pair) {
  auto [it, added] = m_map.insert_or_assign(id, pair);
  // Replacing the pair of a held id keeps its stamp and so its place in the walk. An id that was
  // erased and comes back counts as added and becomes the newest of its bucket, whatever stamp was
  // left behind.
  if (added) m_Added[id] = ++m_nLastAdded;
}

std::vector<unsigned> CFieldValueMap::WalkOrder() const {
  std::vector<std::tuple<unsigned, unsigned long, unsigned>> keyed;
  keyed.reserve(m_map.size());
  for (const auto& entry : m_map) {
    const auto added = m_Added.find(entry.first);
    // The ids 0x20000 to 0x2000F shift to 8192, which modulo 170 is bucket 32, and 0x20010 falls
    // into bucket 33. An id without a stamp gets 0, older than the first stamp of 1.
    keyed.emplace_back((entry.first >> 4) % kBuckets, added == m_Added.end() ? 0 : added->second, entry.first);
  }
  // Buckets upwards; inside a bucket the newest first.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
    if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) > std::get<1>(b);
    // Stamps can tie at 0 for ids written into m_map directly; the id then settles the order.
    return std::get<2>(a) < std::get<2>(b);
  });
  std::vector<unsigned> ids;
  ids.reserve(keyed.size());
  for (const auto& key : keyed) ids.push_back(std::get<2>(key));
  return ids;
}

void CFieldValueMap::SetAt(unsigned id, const CFieldVariant& value) {
  if (!(m_nFlags & kOpen) && !m_map.count(id)) return;
  OldAndNewVar pair;
  if (m_nFlags & kRecordOld) {
    OV_ASSERT(!(m_nFlags & kUnconditional));
    pair.m_OldValue = value;
  } else {
    pair.m_NewValue = value;
  }
  Put(id, pair);
}

void CFieldValueMap::SetAt(unsigned id, const CFieldVariant& value, const CFieldVariant& first,
                           const CFieldVariant& second) {
  // The yaw is applied through a setter without extra arguments.
  OV_ASSERT(id != 0x20004);
  CFieldVariantArr array;
  array.Add(value);
  array.Add(first);
  if (!second.IsEmpty()) array.Add(second);
  SetAt(id, CFieldVariant(array));
}

void CFieldValueMap::SetAt(unsigned id) {
  // The test protects a held pair, which Put would overwrite with an empty one. The open bit is
  // not consulted.
  if (!m_map.count(id)) Put(id, OldAndNewVar{});
}

void CFieldValueMap::UpdateAt(unsigned id, const CFieldVariant& first, const CFieldVariant& second) {
  auto it = m_map.find(id);
  if (it == m_map.end() || it->second.m_NewValue.Kind() != CFieldVariant::kArray) {
    // This path obeys the mode bits, so a closed set ignores a missing id. The second argument is
    // not stored here.
    SetAt(id, first);
    return;
  }
  // An existing array is changed in place, without regard to the mode bits. SetArray ignores an
  // index past the end, so second has no effect on an array of one element.
  CFieldVariant& value = it->second.m_NewValue;
  if (!first.IsEmpty()) value.SetArray(0, first);
  if (!second.IsEmpty()) value.SetArray(1, second);
}

const OldAndNewVar* CFieldValueMap::Lookup(unsigned id) const {
  auto it = m_map.find(id);
  return it == m_map.end() ? nullptr : &it->second;
}

// Loop until position is -1, and use the id before testing: the call that returns the last id also
// sets -1. Walks over the same set share m_Walk.
unsigned CFieldValueMap::GetNextID(int& position) const {
  // The walk is taken at the start and kept for the steps after it (a set
  // that changes during a walk is walked again from its new order).
  if (position == 0 || m_Walk.size() != m_map.size()) m_Walk = WalkOrder();
  // This catches an empty set, a finished walk and a position left beyond the end after entries
  // were removed. The 0 returned here is not an entry.
  if (position < 0 || position >= static_cast<int>(m_Walk.size())) {
    position = -1;
    return 0;
  }
  const unsigned id = m_Walk[static_cast<size_t>(position)];
  ++position;
  if (position >= static_cast<int>(m_Walk.size())) position = -1;
  return id;
}

bool CFieldValueMap::OldValueAllows(const OldAndNewVar& pair, const CFieldVariant& current) const {
  if (m_nFlags & kUnconditional) return true;
  // A recorded old value of another kind never matches: a set filled from
  // outside may carry one, and it must not stop the viewer.
  return pair.m_OldValue == current;
}

// The wrapped member has a definite kind, so a checked set applies the change only if the old
// value was recorded in that same kind. A missing id, a refused old value and an unchanged member
// all give 0.
template <class T, class Wrap, class Read>
int CFieldValueMap::UpdateMember(unsigned id, T& member, Wrap wrap, Read read) const {
  const OldAndNewVar* pair = Lookup(id);
  if (!pair || !OldValueAllows(*pair, wrap(member))) return 0;
  // An empty new value reads as 0 or an empty text, so an id added without a value resets the
  // member in an unconditional set.
  T value = read(pair->m_NewValue);
  if (value == member) return 0;
  member = value;
  return 1;
}

int CFieldValueMap::UpdateValue(unsigned id, double& member) const {
  return UpdateMember(id, member, CFieldVariant::Double, [](const CFieldVariant& v) { return v.ToDouble(); });
}

int CFieldValueMap::UpdateValue(unsigned id, int& member) const {
  return UpdateMember(id, member, CFieldVariant::Int, [](const CFieldVariant& v) { return v.ToInt(); });
}

int CFieldValueMap::UpdateValue(unsigned id, CString& member) const {
  return UpdateMember(id, member, CFieldVariant::Text, [](const CFieldVariant& v) { return v.ToString(); });
}

int CFieldValueMap::UpdateValue(unsigned id, int& first, int& second) const {
  const OldAndNewVar* pair = Lookup(id);
  if (!pair) return 0;
  const CFieldVariant& next = pair->m_NewValue;
  const CFieldVariant& prev = pair->m_OldValue;
  // After this test both elements of next exist. The old value needs no such test, as the loop
  // explains.
  if (next.ArraySize() < 2) return 0;
  int changed = 0;
  int* members[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    int& member = *members[i];
    // Array reads an element outside a short or plain old value as empty,
    // which equals no member.
    if (!(m_nFlags & kUnconditional) && !(prev.Array(i) == member)) continue;
    int value = next.Array(i).ToInt();
    if (value == member) continue;
    member = value;
    changed = 1;
  }
  return changed;
}

CFieldValueMap& CFieldValueMap::operator+=(const CFieldValueMap& other) {
  if (&other == this) return *this;
  // Ids held by both sets take the other's pair but keep their place in this walk; ids new to this
  // set are stamped as newest.
  for (unsigned id : other.WalkOrder()) Put(id, other.m_map.at(id));
  return *this;
}

void CFieldValueMap::CopyOnlyID(const CFieldValueMap& other) {
  // The ids are taken before the clearing, so the call also works when other is this set.
  const std::vector<unsigned> ids = other.WalkOrder();
  m_map.clear();
  m_Added.clear();
  for (unsigned id : ids) Put(id, OldAndNewVar{});
}

CFieldValueMap CFieldValueMap::GetUnEqualFields(const CFieldValueMap& other) const {
  // The result is a closed set, in which SetAt would refuse the ids. Put stores them regardless of
  // the mode.
  CFieldValueMap result;
  for (unsigned id : WalkOrder()) {
    const OldAndNewVar& pair = m_map.at(id);
    const OldAndNewVar* theirs = other.Lookup(id);
    if (theirs && !(pair.m_NewValue == theirs->m_NewValue)) result.Put(id, pair);
  }
  return result;
}

CFieldValueMap CFieldValueMap::operator-(const CFieldValueMap& other) const {
  CFieldValueMap result(*this);
  // The ids go whatever their values are. Their stamps stay in m_Added without effect, since the
  // walk goes over m_map.
  for (const auto& entry : other.m_map) result.m_map.erase(entry.first);
  return result;
}

void CFieldValueMap::RemoveEqual(const CFieldValueMap& other) {
  for (auto it = m_map.begin(); it != m_map.end();) {
    const OldAndNewVar* theirs = other.Lookup(it->first);
    // Equality includes the kind: Int 1 against Double 1.0 is a difference, and the entry stays.
    if (theirs && it->second.m_NewValue == theirs->m_NewValue)
      it = m_map.erase(it);
    else
      ++it;
  }
}

void CFieldValueMap::RemoveEmpty() {
  for (auto it = m_map.begin(); it != m_map.end();) {
    if (it->second.m_NewValue.IsEmpty())
      it = m_map.erase(it);
    else
      ++it;
  }
}

void CFieldValueMap::CleanValues() {
  // Old values are kept. Applied to a number member, the empty text reads as 0.
  for (auto& entry : m_map) entry.second.m_NewValue = CFieldVariant("");
}

// A switched set can take an applied change back: old 1 and new 2 become old 2 and new 1, which a
// checked set applies only while the member is still 2.
void CFieldValueMap::Switch() {
  for (auto& entry : m_map) {
    CFieldVariant old = entry.second.m_OldValue;
    entry.second.m_OldValue = entry.second.m_NewValue;
    entry.second.m_NewValue = old;
  }
}

void CFieldValueMap::PropertyRemoveMask(unsigned mask) {
  static const struct {
    unsigned bit;
    std::initializer_list<unsigned> ids;
  } kRows[] = {
      {0x2, {0x20001}},
      {0x4, {0x20004}},
      {0x8, {0x20005, 0x20006}},
      {0x10, {0x20027}},
      {0x20, {0x20037}},
      {0x40, {0x20039, 0x2003A}},
      {0x80, {0x20037, 0x20038}},
      {0x100, {0x20000}},
      {0x200, {0x20010, 0x20011, 0x20012}},
      {0x400, {0x20016}},
      {0x800, {0x2003E}},
      {0x1000, {0x20024}},
      {0x4000, {0x20020}},
      {0x8000, {0x20008}},
      {0x10000, {0x2000A, 0x20065}},
      {0x40000, {0x20027}},
      {0x80000, {0x20007}},
      {0x100000, {0x20015}},
      {0x200000, {0x20018, 0x20019, 0x2001A, 0x2001B, 0x2001C}},
      {0x400000, {0x20014}},
      {0x800000, {0x2005C}},
      {0x1000000, {0x20017}},
      {0x2000000, {0x2005E}},
      {0x10000000, {0x20060}},
      {0x20000000, {0x20061}},
      {0x40000000, {0x2005B}},
  };
  // Rows may overlap, as with 0x20037 under 0x20 and 0x80, since erasing an absent id does
  // nothing. Mask 0x28 removes 0x20005, 0x20006 and 0x20037; a bit without a row removes nothing.
  for (const auto& row : kRows)
    if (mask & row.bit)
      for (unsigned id : row.ids) m_map.erase(id);
}

void CFieldValueMap::SetLoadForDefaultFields(IFieldExchange* object) {
  if (!object) return;
  // The object reports once, and the ids below are then tested against that result.
  CFieldValueMap exposed = object->GetPropertyFieldMap();
  for (unsigned id : {0x20003u, 0x20013u, 0x20016u, 0x20017u, 0x20010u, 0x20011u, 0x20012u, 0x20015u, 0x20000u,
                      0x20001u, 0x2002Au, 0x2002Bu, 0x2002Du, 0x2002Eu, 0x20034u, 0x20031u, 0x20032u, 0x20033u})
    if (exposed.IsFieldExist(id)) SetAt(id);
}

CListMultiFieldValue CFieldValueMap::GetMultiFieldValue() const {
  CListMultiFieldValue result;
  const CMapField& registry = CMapField::GetObject();
  for (const auto& entry : m_map) {
    const CFieldBase* field = registry.GetField(entry.first);
    // An id the registry does not know is left out, with no list to give,
    // rather than ending the process: a feature layer's set takes its ids
    // from the layer description's DirtyFieldIDs as they stand
    // (CGroupLayerData's load), so an unknown id comes from a file.
    if (field && (field->m_nFlags & CFieldBase::kHasValueList)) result[entry.first] = &field->m_listValues;
  }
  return result;
}

CFieldValueMap IFieldExchange::GetPropertyFieldMap() {
  // The set starts empty, so without the open bit SetAt would drop the values the object reports.
  CFieldValueMap exposed(CFieldValueMap::kQuery | CFieldValueMap::kOpen);
  PropFieldUpdateData(&exposed);
  return exposed;
}

// Each call makes the object report afresh. To test several ids, take GetPropertyFieldMap once.
int IFieldExchange::IsPropertyFieldExist(unsigned id) { return GetPropertyFieldMap().IsFieldExist(id); }
