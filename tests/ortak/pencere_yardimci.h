#pragma once
// Helpers of the main window's test programs: waiting with the event loop running, and the
// interface text of a key as the window shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <ostream>

#include "orvantis/diller.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace orvantis::test {

// Runs the event loop until `kosul` holds or `ms` pass; the last answer of `kosul`.
template <class F>
bool bekle(F kosul, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!kosul() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return kosul();
}

inline QString D(const char* anahtar, const diller::Alanlar& a = {}) {
  return QString::fromStdString(diller::D(anahtar, a));
}

}  // namespace orvantis::test
