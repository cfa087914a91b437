// The events to the page. nsIBVOrvandelEvents is the sink that wraps the
// script object the page registered and calls its methods (the browser shell
// implements it); COrvandelXModule (the one object _Module) is the fan-out
// the rest of the application calls, which decides whether an event may be
// sent at all. Every event is best effort: without a sink, while closing or
// with the render window hidden nothing is sent, and anything the page throws
// is dropped. An event is not sent again from inside its own handler (a
// page that clicks from its click handler, or draws a frame from its frame
// handler): the nested one is dropped, so a page cannot recurse without end
// through the plug-in.
// Threads: the browser's thread only; events are sent synchronously.
#pragma once

#include "wximpl/base/Win32Types.h"

// The event numbers of NotifyOrvandelEvent.
enum OrvandelEvent {
  ORVANDEL_EVENT_LOAD_FINISHED = 0,
  ORVANDEL_EVENT_FRAME = 2,
  ORVANDEL_EVENT_VIEW_DRAWN = 5,
  ORVANDEL_EVENT_ALWAYS = 6,
};

// The mouse kinds the render window reports.
enum OrvandelMouseKind {
  ORVANDEL_MOUSE_LDBLCLK = 3,
  ORVANDEL_MOUSE_LUP = 4,
  ORVANDEL_MOUSE_MDBLCLK = 5,
  ORVANDEL_MOUSE_LDOWN = 6,
  ORVANDEL_MOUSE_MUP = 7,
  ORVANDEL_MOUSE_WHEEL = 9,
  ORVANDEL_MOUSE_MDOWN = 10,
  ORVANDEL_MOUSE_RDBLCLK = 11,
  ORVANDEL_MOUSE_RDOWN = 12,
};

// The page's event object. AddRef retains the page object and counts up;
// Release releases it, counts down and deletes the sink. Each event calls the
// page method of its name; the page's answer is ignored and 0 returned.
class nsIBVOrvandelEvents {
 public:
  virtual ~nsIBVOrvandelEvents() = default;
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual int OnFrame() = 0;
  virtual int OnloadFinished() = 0;
  virtual int OnRenderQualityChanged(int quality) = 0;
  virtual int OnOrvandelMessage(const char* text, const char* source) = 0;
  virtual int OnRButtonDown(unsigned flags, int x, int y) = 0;
  virtual int OnLButtonDown(unsigned flags, int x, int y) = 0;
  virtual int OnLButtonDblClk(unsigned flags, int x, int y) = 0;
};

class COrvandelXModule {
 public:
  COrvandelXModule() = default;
  COrvandelXModule(const COrvandelXModule&) = delete;
  COrvandelXModule& operator=(const COrvandelXModule&) = delete;

  // Stores the sink (not counted: the plug-in instance holds the counted
  // reference); null forgets it.
  void SetSite(nsIBVOrvandelEvents* sink) { m_pSink = sink; }
  nsIBVOrvandelEvents* GetSite() const { return m_pSink; }

  // 0 loading finished; 2 a frame begins (only while the render window is
  // shown and nothing is closing); others send nothing.
  void NotifyOrvandelEvent(int event);
  // The quality as the controller reports it (already a multiple of ten).
  void NotifyOrvandelEventRenderQuality(int quality);
  // A message with its source; 0 (the page cannot claim it).
  int NotifyOrvandelEventMessageCenter(const char* text, const char* source);
  // Left double click, left down and right down reach the page; 0.
  int NotifyOrvandelEventMouse(int kind, unsigned flags, int x, int y, int wheel);
  // True when the render window exists, is a window and is visible.
  bool SafeEventCall() const;

  // Entries of other platforms that do nothing here.
  void NotifyOrvandelEventObjectAction(const char*, int) {}
  void NotifyOrvandelEventInputMode(int, void*) {}
  void NotifyOrvandelEventInfoTreeAction(unsigned long, int, unsigned long) {}
  void ResetOrvandelConversionKey() {}
  void UpdateAggregatedNavigationMap(void*) {}
  void DisconnectObjects() {}
  int Lock() { return 1; }
  int Unlock() { return 1; }
  int AddOVInstance(void*) { return 1; }
  int RemoveOVInstance(void*) { return 0; }

  int m_bEventsEnabled = 1;

 private:
  // The events of the page, one bit each while its handler runs.
  enum Delivery : unsigned {
    kDeliverFrame = 1u << 0,
    kDeliverLoadFinished = 1u << 1,
    kDeliverQuality = 1u << 2,
    kDeliverMessage = 1u << 3,
    kDeliverLDblClk = 1u << 4,
    kDeliverLDown = 1u << 5,
    kDeliverRDown = 1u << 6,
  };

  bool MayTell(int event) const;
  // Whether the application or the controller is closing.
  static bool Closing();
  // Sends one event through call unless its own handler is running.
  template <typename Call> void Deliver(Delivery event, Call&& call);

  nsIBVOrvandelEvents* m_pSink = nullptr;
  unsigned m_delivering = 0;  // Delivery bits of the handlers running
};

extern COrvandelXModule _Module;
