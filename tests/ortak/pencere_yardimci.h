#pragma once
// Helpers of the interface test programs: waiting with the event loop running, and the
// interface text of a key as the windows show it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <ostream>
#include <string_view>

#include "orvantis/diller.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << s.toStdString(); }

namespace orvantis::test {

// Runs the event loop until `kosul` holds or `ms` pass; the last answer of `kosul`.
template <class F>
bool bekle(F kosul, int ms = 30000) {
  QElapsedTimer t;
  t.start();
  while (!kosul() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return kosul();
}

// Runs the event loop for `ms`, so that queued signals (and any late ones) arrive.
inline void olaylari_isle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// An object, so that a call with a named field list does not also find diller::D.
struct Metin {
  QString operator()(std::string_view anahtar, const diller::Alanlar& a = {}) const {
    return QString::fromStdString(diller::D(anahtar, a));
  }
};
inline constexpr Metin D{};

}  // namespace orvantis::test
