/*
 * Builds a tree of elements from expat's callbacks, or by hand, and answers path queries and XML
 * text from it. The document owns the elements it makes, while the links between them are bare
 * pointers, so a node lives no longer than its document or the next load. During a load a stack
 * holds the path from the nameless root to the open element: a start tag hangs a new element under
 * the top and pushes it, and the end tag pops it.
 */
#include "tests/support/classxml/ExpatClassXml.h"

#include <expat.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvtest {
namespace {

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

class Document;

class Element : public CClassXmlNode {
 public:
  Element(Document* document, std::string name) : m_document(document), m_name(std::move(name)) {}

  std::vector<CClassXmlNode*> SelectNodes(const char* path) override;
  // Gathers the element's own text and then that of its descendants. Own text is one string that
  // does not know its places between the children, so text x, a child holding y and then text z
  // read as xzy.
  CString GetText() const override {
    std::string text;
    CollectText(text);
    return CString(text.c_str());
  }
  void SetText(const CString& text) override { m_text = static_cast<const char*>(text); }
  bool GetAttribute(const char* name, CString& value) const override {
    for (const auto& [key, text] : m_attributes) {
      if (key == name) {
        value = text.c_str();
        return true;
      }
    }
    return false;
  }
  // A name already there gets the new value in its old place, so names stay unique and keep the
  // order in which they were first set.
  void SetAttribute(const char* name, const CString& value) override {
    for (auto& [key, text] : m_attributes) {
      if (key == name) {
        text = static_cast<const char*>(value);
        return;
      }
    }
    m_attributes.emplace_back(name, static_cast<const char*>(value));
  }
  void AppendChild(CClassXmlNode* child) override {
    auto* element = static_cast<Element*>(child);
    // An element gets at most one parent: null, an element that already hangs somewhere and this
    // element itself are passed over silently.
    if (!element || element->m_parent || element == this) return;
    element->m_parent = this;
    m_children.push_back(element);
  }
  CString GetXml() const override {
    std::string xml;
    Write(xml);
    return CString(xml.c_str());
  }

  void CollectText(std::string& text) const {
    text += m_text;
    for (const Element* child : m_children) child->CollectText(text);
  }
  void Write(std::string& xml) const {
    xml += "<" + m_name;
    for (const auto& [key, text] : m_attributes) xml += " " + key + "=\"" + Escape(text) + "\"";
    if (m_children.empty() && m_text.empty()) {
      xml += "/>";
      return;
    }
    xml += ">" + Escape(m_text);
    for (const Element* child : m_children) child->Write(xml);
    xml += "</" + m_name + ">";
  }
  // A pre-order walk, so matches come in document order, also those nested in another match; the
  // starting element itself is not tested.
  void Descendants(const std::string& name, std::vector<CClassXmlNode*>& out) {
    for (Element* child : m_children) {
      if (child->m_name == name) out.push_back(child);
      child->Descendants(name, out);
    }
  }
  // The children along the steps of a relative path.
  void Children(const std::string& path, std::vector<CClassXmlNode*>& out) {
    // Each step replaces the set of elements with their children of that name: for A/B the first
    // turn keeps the children named A, the second their children named B. Once a step matches
    // nothing the result stays empty.
    std::vector<Element*> current{this};
    std::size_t start = 0;
    while (start <= path.size()) {
      const std::size_t slash = path.find('/', start);
      const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      std::vector<Element*> next;
      for (Element* element : current) {
        for (Element* child : element->m_children) {
          if (child->m_name == step) next.push_back(child);
        }
      }
      current = std::move(next);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    out.insert(out.end(), current.begin(), current.end());
  }

  Document* m_document;
  std::string m_name;
  std::string m_text;
  std::vector<std::pair<std::string, std::string>> m_attributes;
  std::vector<Element*> m_children;
  Element* m_parent = nullptr;
};

class Document : public CClassXmlDocument {
 public:
  Document() : m_root(this, "") {}

  bool LoadXml(const CString& text) override {
    // Nodes handed out before this call are gone after it, whether or not the load succeeds.
    m_root.m_children.clear();
    m_elements.clear();
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) return false;
    std::vector<Element*> stack{&m_root};
    XML_SetUserData(parser, this);
    m_parser = parser;
    m_stack = &stack;
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
          auto* self = static_cast<Document*>(data);
          // Deeper nesting than any classification needs is refused.
          if (self->m_stack->size() > kMaxDepth) {
            // A stopped parse makes XML_Parse report an error, so the whole load fails. The stack
            // also counts the root: with 200 elements open its size is 201, and the next start tag
            // stops here.
            XML_StopParser(self->m_parser, XML_FALSE);
            return;
          }
          Element* element = self->Make(name);
          for (int i = 0; attributes[i]; i += 2) element->SetAttribute(attributes[i], CString(attributes[i + 1]));
          self->m_stack->back()->AppendChild(element);
          self->m_stack->push_back(element);
        },
        [](void* data, const XML_Char*) {
          auto* self = static_cast<Document*>(data);
          Element* element = self->m_stack->back();
          // Blanks between child elements are layout, not text.
          if (!element->m_children.empty() &&
              std::all_of(element->m_text.begin(), element->m_text.end(),
                          [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
            element->m_text.clear();
          }
          self->m_stack->pop_back();
        });
    // Expat may hand over one run of text in several pieces, hence the append. With only the root
    // on the stack the characters lie outside the top element and are dropped.
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
      auto* self = static_cast<Document*>(data);
      if (self->m_stack->size() > 1) self->m_stack->back()->m_text.append(s, static_cast<std::size_t>(length));
    });
    const char* buffer = text;
    const bool ok = XML_Parse(parser, buffer, text.GetLength(), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    m_stack = nullptr;
    if (!ok) {
      m_root.m_children.clear();
      m_elements.clear();
    }
    return ok;
  }
  CClassXmlNode* CreateElement(const char* name) override { return Make(name); }
  std::vector<CClassXmlNode*> SelectNodes(const char* path) override { return m_root.SelectNodes(path); }

  Element* Make(const char* name) {
    m_elements.push_back(std::make_unique<Element>(this, name));
    return m_elements.back().get();
  }

  Element m_root;

 private:
  std::deque<std::unique_ptr<Element>> m_elements;
  static constexpr std::size_t kMaxDepth = 200;
  std::vector<Element*>* m_stack = nullptr;
  XML_Parser m_parser = nullptr;
};

// A path that begins with two slashes searches the whole document, whichever element is asked;
// other paths start at this element. The body stands here because it needs the full Document.
std::vector<CClassXmlNode*> Element::SelectNodes(const char* path) {
  std::vector<CClassXmlNode*> out;
  if (!path) return out;
  const std::string text(path);
  if (text.rfind("//", 0) == 0) {
    m_document->m_root.Descendants(text.substr(2), out);
  } else {
    Children(text, out);
  }
  return out;
}

}  // namespace

std::unique_ptr<CClassXmlDocument> MakeExpatClassXmlDocument() { return std::make_unique<Document>(); }

ScopedExpatClassXml::ScopedExpatClassXml() { SetClassXmlFactory(MakeExpatClassXmlDocument); }

ScopedExpatClassXml::~ScopedExpatClassXml() { SetClassXmlFactory(nullptr); }

}  // namespace orvtest
