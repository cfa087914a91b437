// BVOrvandelEvents: the page's event object as the browser reaches it. It
// wraps the script object the page registered and calls its methods through
// the browser's invoke; the method identifiers are taken once, at
// construction.
// Threads: the browser's thread only.
#pragma once

#include "app/core/OrvandelXModule.h"
#include "platform/npapi/npapi.h"

class BVOrvandelEvents : public nsIBVOrvandelEvents {
 public:
  BVOrvandelEvents(const NPNetscapeFuncs* browser, NPP instance, NPObject* page);
  BVOrvandelEvents(const BVOrvandelEvents&) = delete;
  BVOrvandelEvents& operator=(const BVOrvandelEvents&) = delete;

  // Retains the page object; the new count.
  int AddRef() override;
  // Releases the page object and counts down; the last reference forgets
  // the sink in the fan-out when it is the one registered and deletes it.
  // 0. An event call holds a reference of its own while the page runs.
  int Release() override;
  int OnFrame() override;
  int OnloadFinished() override;
  int OnRenderQualityChanged(int quality) override;
  int OnOrvandelMessage(const char* text, const char* source) override;
  int OnRButtonDown(unsigned flags, int x, int y) override;
  int OnLButtonDown(unsigned flags, int x, int y) override;
  int OnLButtonDblClk(unsigned flags, int x, int y) override;

 private:
  ~BVOrvandelEvents() override = default;
  enum Method { kOnFrame, kOnloadFinished, kOnRenderQualityChanged, kOnOrvandelMessage, kOnRButtonDown,
                kOnLButtonDown, kOnLButtonDblClk, kMethods };
  int Call(Method method, const NPVariant* args, uint32_t count);
  int Mouse(Method method, unsigned flags, int x, int y);

  int m_nRefs = 0;
  const NPNetscapeFuncs* m_pBrowser;
  NPP m_Instance;
  NPObject* m_pPage;
  NPIdentifier m_Ids[kMethods] = {};
};
