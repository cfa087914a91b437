/*
 * Splits a record line once into tags that hold only positions and lengths, then serves reads from
 * them. SetLine keeps its own copy of the line, which the spans index; SetLabelInBuffer then
 * chooses a tag, and each GetIntegerFromBuffer takes that tag's next item through its cursor.
 */
#include "app/base/project/LineProfile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/base/shared/Numbers.h"

namespace {

bool IsItemSeparator(char c) { return c == ' ' || c == ','; }

}  // namespace

CPoint CTAG::GetCurrentParam() {
  // At the end the cursor stays put, so further calls keep answering (-1, 0) until Rewind.
  if (m_nCursor < 0 || m_nCursor >= static_cast<int>(m_Params.size())) return CPoint(-1, 0);
  return m_Params[static_cast<std::size_t>(m_nCursor++)];
}

CTAG& CLineProfile::NewTag(const char* name, std::size_t length) {
  auto tag = std::make_unique<CTAG>();
  length = std::min(length, static_cast<std::size_t>(CTAG::kMaxName));
  std::memcpy(tag->m_szName, name, length);
  tag->m_szName[length] = 0;
  m_Tags.push_back(std::move(tag));
  // The tag lives on the heap, so this reference stays valid while the vector grows, until the
  // tags are cleared.
  return *m_Tags.back();
}

int CLineProfile::SetLine(const CString& line) {
  // Returns before clearing, so the previous line's tags stay readable.
  if (line.IsEmpty()) return 0;
  m_strLine = line;
  m_nLength = line.GetLength();
  m_Tags.clear();
  const std::string_view text(m_strLine, static_cast<std::size_t>(m_nLength));
  // Index 0 even without items, and the initial selection, so a new parser can read these items
  // without choosing a label.
  CTAG* tag = &NewTag("Default", 7);
  std::size_t p = 0;
  while (p < text.size()) {
    if (IsItemSeparator(text[p])) {
      ++p;
    } else if (text.compare(p, 3, "<{>") == 0) {
      const std::size_t end = text.find("<}>", p + 3);
      if (end == std::string_view::npos) {
        m_Tags.clear();
        return 0;
      }
      // For "<{>a b<}>" at 0, end is 6, the span is (3, 3) and scanning resumes at 9.
      tag->m_Params.emplace_back(static_cast<int>(p + 3), static_cast<int>(end - p - 3));
      p = end + 3;
    } else if (text[p] == '(') {
      std::size_t close = text.find(')', p + 1);
      // An unclosed name runs to the end of the line.
      if (close == std::string_view::npos) close = text.size();
      tag = &NewTag(text.data() + p + 1, close - p - 1);
      p = close + 1;
    } else {
      // Only a separator or "(" ends an item, so a "<{>" inside one is ordinary text. "12,
      // 7(Size)3" gives Default (0, 2) and (4, 1), and Size (11, 1).
      const std::size_t start = p;
      while (p < text.size() && !IsItemSeparator(text[p]) && text[p] != '(') ++p;
      tag->m_Params.emplace_back(static_cast<int>(start), static_cast<int>(p - start));
    }
  }
  return 1;
}

int CLineProfile::SetLabelInBuffer(CString label) {
  for (std::size_t i = 0; i < m_Tags.size(); ++i) {
    if (label == m_Tags[i]->m_szName) {
      m_nSelected = static_cast<int>(i);
      m_Tags[i]->Rewind();
      return 1;
    }
  }
  // An unknown label leaves the earlier selection and its cursor in place.
  return 0;
}

int CLineProfile::GetIntegerFromBuffer(int* value) {
  if (m_nSelected < 0 || m_nSelected >= static_cast<int>(m_Tags.size())) return 0;
  const CPoint span = m_Tags[static_cast<std::size_t>(m_nSelected)]->GetCurrentParam();
  if (span.x < 0) return 0;
  // Copied out to end the text at the item, as the line itself runs on.
  const std::string item(static_cast<const char*>(m_strLine) + span.x, static_cast<std::size_t>(span.y));
  *value = OvReadInt(item.c_str());
  return 1;
}

void CLineProfile::GetStringFromBuffer(CString&) {}

void CLineProfile::GetDoubleFromBuffer(double*) {}

const CTAG* CLineProfile::GetTag(int index) const {
  // The parser keeps ownership; the pointer is valid until SetLine next clears the tags.
  if (index < 0 || index >= static_cast<int>(m_Tags.size())) return nullptr;
  return m_Tags[static_cast<std::size_t>(index)].get();
}
