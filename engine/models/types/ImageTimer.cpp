#include "engine/models/types/ImageTimer.h"

#include "engine/models/types/Anim3DType.h"
#include "wximpl/util/Win32Util.h"

namespace {

// Every frame's end time when the composite has no table: one second.
constexpr int kNoTableEnd = 100;

}  // namespace

CImageTimer::Counter CImageTimer::SystemCounter() {
  LONGLONG frequency = 0;
  QueryPerformanceFrequency(&frequency);
  return {[] {
            LONGLONG now = 0;
            QueryPerformanceCounter(&now);
            return static_cast<int64_t>(now);
          },
          static_cast<int64_t>(frequency)};
}

CImageTimer::CImageTimer(Anim3DType* composite, Counter counter)
    : m_Counter(std::move(counter)), m_pComposite(composite) {}

// A frame past the table (which a rebuild may have made shorter) is read as
// if there were no table, not beyond its end.
int CImageTimer::EndTime(int frame) const {
  const int32_t* ends = m_pComposite->FrameEndTimes();
  return ends && frame < m_pComposite->FrameEndTimesCount() ? ends[frame] : kNoTableEnd;
}

int CImageTimer::GetCurrentFrame() {
  if (m_nStart == 0) {
    m_nStart = m_Counter.now();
    return 0;
  }
  const int n = m_pComposite ? m_pComposite->FrameCount() : 0;
  if (n <= 0) return 0;
  const int64_t now = m_Counter.now();
  const int64_t period = Ticks(EndTime(n - 1));
  const int64_t first = Ticks(EndTime(0));
  // The start moves on by whole periods until no more than a period and the
  // first frame's time have passed (a period of 0 never moves it).
  if (period > 0 && now - m_nStart > period + first)
    m_nStart += (now - m_nStart - first - 1) / period * period;
  for (int i = 0; i < n; ++i)
    if (Ticks(EndTime(i)) > now - m_nStart) return i;
  return 0;
}

CLomixTexture* CImageTimer::GetCurrentDecal() {
  const int frame = GetCurrentFrame();
  return m_pComposite ? m_pComposite->Texture(frame) : nullptr;
}
