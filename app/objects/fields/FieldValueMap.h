// Change sets. A change set maps a property-field id to the pair of its old
// and new value; the same set carries the values an object reports about
// itself (query mode). The set walks its ids in the order of a hash map of
// kBuckets buckets: bucket (id >> 4) modulo kBuckets upwards, and inside a
// bucket from the id added last to the id added first.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "app/objects/fields/FieldVariant.h"

class IFieldExchange;

// Field id to the allowed-value list of a registered field; the lists
// belong to the registry. The lists hold field values, not script values:
// a script value here keeps nothing. A standard map, since the set answers
// the lists by value and the platform's CMap cannot be copied.
class CListMultiFieldValue : public std::map<unsigned, const std::list<CFieldVariant>*> {};

class CFieldValueMap {
 public:
  // Mode bits of m_nFlags.
  static constexpr int kUnconditional = 1;
  static constexpr int kRecordOld = 2;
  static constexpr int kQuery = 4;
  static constexpr int kOpen = 8;

  // The bucket count of every set, which decides the order of its walk.
  static constexpr unsigned kBuckets = 170;

  CFieldValueMap() = default;
  // The mode always gains the unconditional bit.
  explicit CFieldValueMap(int mode) : m_nFlags(mode | kUnconditional) {}
  // The entries are added in the other's walk order, as a hash map's copy
  // adds them.
  CFieldValueMap(const CFieldValueMap& other);
  // Takes the other's entries and mode.
  CFieldValueMap& operator=(const CFieldValueMap& other);
  virtual ~CFieldValueMap() = default;

  // Removes every entry and restores mode 1.
  void Init();
  bool IsQuery() const { return (m_nFlags & kQuery) != 0; }

  // Stores one value: without the open bit only ids the set holds take it;
  // with the record-old bit it becomes the old value, otherwise the new one.
  void SetAt(unsigned id, const CFieldVariant& value);
  // Stores a value with extra setter arguments as an array (the second
  // extra is left out when empty).
  void SetAt(unsigned id, const CFieldVariant& value, const CFieldVariant& first,
             const CFieldVariant& second);
  // Adds the id with an empty pair unless the set holds it.
  void SetAt(unsigned id);
  // Updates a stored array value's first two elements (an empty argument
  // leaves its element); any other value, or a missing id, is stored anew
  // from first.
  void UpdateAt(unsigned id, const CFieldVariant& first, const CFieldVariant& second);

  // Applies the stored change of the id to a member; 1 when it changed.
  // Without the unconditional bit the recorded old value must equal the
  // member (a value of another kind never does).
  int UpdateValue(unsigned id, double& member) const;
  int UpdateValue(unsigned id, int& member) const;
  int UpdateValue(unsigned id, CString& member) const;
  // The two-int form: element 0 and 1 of an array value; 0 for any other.
  int UpdateValue(unsigned id, int& first, int& second) const;

  int IsFieldExist(const unsigned& id) const { return m_map.count(id) ? 1 : 0; }
  const OldAndNewVar* Lookup(unsigned id) const;
  // Iteration over the ids in the walk order: position starts at
  // GetStartPosition() and is -1 after the last id.
  int GetStartPosition() const { return m_map.empty() ? -1 : 0; }
  unsigned GetNextID(int& position) const;
  // Every id in the walk order.
  std::vector<unsigned> WalkOrder() const;

  // Copies every entry of other over this set's (the mode stays).
  CFieldValueMap& operator+=(const CFieldValueMap& other);
  void Copy(const CFieldValueMap& other) { *this = other; }
  // This set's entries become the other's ids with empty pairs.
  void CopyOnlyID(const CFieldValueMap& other);
  // This set's pairs of the ids both sets hold with differing new values.
  CFieldValueMap GetUnEqualFields(const CFieldValueMap& other) const;
  // A copy of this set without the ids that other holds.
  CFieldValueMap operator-(const CFieldValueMap& other) const;
  // Removes the ids that other holds with an equal new value.
  void RemoveEqual(const CFieldValueMap& other);
  // Removes the entries whose new value is empty (an empty text is not).
  void RemoveEmpty();
  // Every new value becomes an empty text.
  void CleanValues();
  // Exchanges every pair's old and new value.
  void Switch();
  void Print() const {}
  // Removes the ids that the set bits of mask name.
  void PropertyRemoveMask(unsigned mask);
  // Adds with an empty pair each default field that object exposes and this
  // set does not hold yet.
  void SetLoadForDefaultFields(IFieldExchange* object);
  // For each id whose registered field has a list of allowed values, that
  // list; ids that are not registered are left out.
  CListMultiFieldValue GetMultiFieldValue() const;

  // Field id to its pair. Sets are copied and answered by value, which the
  // platform's CMap does not allow: a standard map holds the pairs and the
  // stamps below give the hash map's walk order.
  std::map<unsigned, OldAndNewVar> m_map;
  int m_nFlags = kUnconditional;

 private:
  // Stores the pair under id; an id the set did not hold is added as the
  // newest of its bucket.
  void Put(unsigned id, const OldAndNewVar& pair);
  // When each id was added (ids written into m_map directly count as the
  // oldest); a larger stamp is newer.
  std::map<unsigned, unsigned long> m_Added;
  unsigned long m_nLastAdded = 0;
  // The walk of the last GetNextID from position 0.
  mutable std::vector<unsigned> m_Walk;

  // Whether the pair's old value lets a change apply to the member's value.
  bool OldValueAllows(const OldAndNewVar& pair, const CFieldVariant& current) const;
  // The one-member forms of UpdateValue: wrap makes a value of the member's
  // kind, read converts the new value to the member's type.
  template <class T, class Wrap, class Read>
  int UpdateMember(unsigned id, T& member, Wrap wrap, Read read) const;
};
