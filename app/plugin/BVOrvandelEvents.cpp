/*
 * Turns the application's events into calls on the page's script object. Each handler packs its
 * arguments into variants on the stack and hands them to one shared call, which picks the
 * identifier fetched at construction and invokes the page before returning. Each reference counted
 * on the sink is paired with one on the page object.
 */
#include "app/plugin/BVOrvandelEvents.h"

#include <cstring>

namespace {

// Indexed by Method, so the order must follow the enum: kOnOrvandelMessage is 3 and finds the
// fourth name.
constexpr const char* kMethodNames[] = {"OnFrame",       "OnloadFinished", "OnRenderQualityChanged", "OnOrvandelMessage",
                                        "OnRButtonDown", "OnLButtonDown",  "OnLButtonDblClk"};

NPVariant Int(int value) {
  NPVariant v;
  v.type = NPVariantType_Int32;
  v.value.intValue = value;
  return v;
}

// Borrows the characters without copying, so the text must outlive the variant. Null becomes an
// empty text of length 0.
NPVariant Text(const char* text) {
  NPVariant v;
  v.type = NPVariantType_String;
  v.value.stringValue.UTF8Characters = text ? text : "";
  v.value.stringValue.UTF8Length = static_cast<uint32_t>(std::strlen(v.value.stringValue.UTF8Characters));
  return v;
}

}  // namespace

// The count starts at 0 and the page object is not retained here, so the creator must take the
// first reference before an event fires.
BVOrvandelEvents::BVOrvandelEvents(const NPNetscapeFuncs* browser, NPP instance, NPObject* page)
    : m_pBrowser(browser), m_Instance(instance), m_pPage(page) {
  if (!m_pBrowser || !m_pBrowser->getstringidentifier) return;
  for (int i = 0; i < kMethods; ++i) m_Ids[i] = m_pBrowser->getstringidentifier(kMethodNames[i]);
}

int BVOrvandelEvents::AddRef() {
  if (m_pBrowser && m_pBrowser->retainobject && m_pPage) m_pBrowser->retainobject(m_pPage);
  return ++m_nRefs;
}

int BVOrvandelEvents::Release() {
  // Comes before the countdown, because m_pPage is gone once the sink deletes itself.
  if (m_pBrowser && m_pBrowser->releaseobject && m_pPage) m_pBrowser->releaseobject(m_pPage);
  if (--m_nRefs > 0) return 0;
  if (_Module.GetSite() == this) _Module.SetSite(nullptr);
  delete this;
  return 0;
}

int BVOrvandelEvents::Call(Method method, const NPVariant* args, uint32_t count) {
  if (!m_pBrowser || !m_pBrowser->invoke || !m_pPage) return 0;
  // The page may replace or drop this sink from inside the handler: the
  // call's own reference keeps the sink and the page object alive until the
  // handler has returned, and the last release deletes it afterwards.
  // The reference goes also when the page's call throws.
  AddRef();
  struct Hold {
    BVOrvandelEvents* sink;
    ~Hold() { sink->Release(); }
  } hold{this};
  NPVariant result;
  // The page's answer is unused but may own browser memory; it is filled only when invoke
  // succeeds, so only then is it released.
  if (m_pBrowser->invoke(m_Instance, m_pPage, m_Ids[method], args, count, &result) && m_pBrowser->releasevariantvalue)
    m_pBrowser->releasevariantvalue(&result);
  return 0;
}

int BVOrvandelEvents::Mouse(Method method, unsigned flags, int x, int y) {
  const NPVariant args[] = {Int(static_cast<int>(flags)), Int(x), Int(y)};
  return Call(method, args, 3);
}

int BVOrvandelEvents::OnFrame() { return Call(kOnFrame, nullptr, 0); }
int BVOrvandelEvents::OnloadFinished() { return Call(kOnloadFinished, nullptr, 0); }
int BVOrvandelEvents::OnRenderQualityChanged(int quality) {
  const NPVariant arg = Int(quality);
  return Call(kOnRenderQualityChanged, &arg, 1);
}
int BVOrvandelEvents::OnOrvandelMessage(const char* text, const char* source) {
  const NPVariant args[] = {Text(text), Text(source)};
  return Call(kOnOrvandelMessage, args, 2);
}
int BVOrvandelEvents::OnRButtonDown(unsigned flags, int x, int y) { return Mouse(kOnRButtonDown, flags, x, y); }
int BVOrvandelEvents::OnLButtonDown(unsigned flags, int x, int y) { return Mouse(kOnLButtonDown, flags, x, y); }
int BVOrvandelEvents::OnLButtonDblClk(unsigned flags, int x, int y) { return Mouse(kOnLButtonDblClk, flags, x, y); }
