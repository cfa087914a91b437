/*
 * Tries to create an XML document and reports failure through a message box, an exception or an
 * empty pointer, as the flags ask. Both flag-taking entry points share one helper that handles
 * raised COM errors; CreateXMLDOMDocument2 also handles an empty result.
 */
#include "app/base/stubs/XmlDom.h"

#include "app/base/shared/Messages.h"
#include "wximpl/inert/ComError.h"
#include "wximpl/string/String.h"

namespace {

constexpr const char* kProgIds[] = {"Msxml2.DOMDocument.4.0", "Msxml2.DOMDocument.3.0", "Msxml2.DOMDocument"};
constexpr const char* kErrorCaption = "Error";

}  // namespace

void CreateXmlInstance(IXMLDOMDocument2Ptr& document, _bstr_t& progId) {
  // The loop does not stop at a success; a raised error ends it, leaving progId at the name that
  // failed.
  for (const char* id : kProgIds) {
    progId = _bstr_t(id);
    document.CreateInstance(id);
  }
}

IXMLDOMDocument2Ptr CreateXMLDomDocument2Helper(int flags) {
  IXMLDOMDocument2Ptr document;
  // Declared outside the try block so the handler can name the ProgID.
  _bstr_t progId;
  try {
    CreateXmlInstance(document, progId);
  } catch (const _com_error&) {
    if (document == nullptr && (flags & kXmlShowError)) {
      CString text("Error: can not load XML Object-");
      text += static_cast<const char*>(progId);
      OvMessageBox(text, kErrorCaption, 0);
    }
    if (flags & kXmlRethrow) throw;
  }
  return document;
}

IXMLDOMDocument2Ptr CreateXMLDOMDocument2(int flags) {
  IXMLDOMDocument2Ptr document = CreateXMLDomDocument2Helper(flags);
  if (document == nullptr) {
    // With flag 4 alone, a raised error shows the helper's box first and then this one; with flag
    // 2 as well, the helper's throw skips this.
    if (flags & kXmlShowError) OvMessageBox("Error: interface IXMLDOMDocument2 not found", kErrorCaption, 0);
    if (flags & kXmlRethrow) throw _com_error(0x80000000u);
  }
  return document;
}

IXMLDOMDocument2Ptr CreateXMLDOMDocument(int flags) { return CreateXMLDomDocument2Helper(flags); }
