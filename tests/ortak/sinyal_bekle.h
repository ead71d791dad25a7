#pragma once
// Waits for a signal that a worker thread may emit before the wait starts. QSignalSpy records
// on the emitting thread, so spy.wait() alone misses a signal that came first; this also runs
// the event loop until the queued copies reach their receivers.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

namespace orvantis::test {

inline bool sinyal_bekle(QSignalSpy& spy, int ms, qsizetype adet = 1) {
  QDeadlineTimer son(ms);
  while (spy.count() < adet) {
    if (son.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
  return true;
}

}  // namespace orvantis::test
