#pragma once
// Drives a modal dialog from inside its own event loop: arm before the call that opens it.
// `islem` runs once the dialog is the active modal window; a failed step rejects the dialog,
// and a dialog still open after 20 s is rejected, so a broken test fails instead of hanging.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace orvantis::test {

inline void modal_iken(std::function<void(QDialog*)> islem) {
  // Polled from the event loop, never waited for in a loop of its own: the dialog may open from
  // a signal handled later, in a nested loop that must be able to reach this timer.
  auto* t = new QTimer;
  auto* saat = new QElapsedTimer;
  saat->start();
  t->setInterval(10);
  QObject::connect(t, &QTimer::timeout, [t, saat, islem] {
    QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      if (saat->elapsed() < 30000) return;
      ADD_FAILURE() << "no modal dialog opened";
    }
    t->stop();
    t->deleteLater();
    delete saat;
    if (!d) return;
    QTimer::singleShot(20000, d, [d] { d->reject(); });
    // Over another window the offscreen platform may leave the focus where it was.
    QApplication::setActiveWindow(d);
    if (!QTest::qWaitForWindowActive(d)) ADD_FAILURE() << "dialog never became active";
    QElapsedTimer u;
    u.start();
    while (d && QApplication::focusWidget() && QApplication::focusWidget()->window() != d && u.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!d) return;
    islem(d);
    if (d && d->isVisible() && ::testing::Test::HasFailure()) d->reject();
  });
  t->start();
}

// Types `metin` into `w` key by key, also letters outside ASCII (QTest::keyClicks takes ASCII).
inline void yaz(QWidget* w, const QString& metin) {
  for (const QChar c : metin) {
    QKeyEvent bas(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QKeyEvent birak(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &bas);
    QApplication::sendEvent(w, &birak);
  }
}

}  // namespace orvantis::test
