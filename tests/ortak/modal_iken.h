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
  QTimer::singleShot(0, [islem] {
    QElapsedTimer t;
    t.start();
    while (!qobject_cast<QDialog*>(QApplication::activeModalWidget()) && t.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    QPointer<QDialog> d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!d) {
      ADD_FAILURE() << "no modal dialog opened";
      return;
    }
    QTimer::singleShot(20000, d, [d] { d->reject(); });
    if (!QTest::qWaitForWindowActive(d)) ADD_FAILURE() << "dialog never became active";
    islem(d);
    if (d && d->isVisible() && ::testing::Test::HasFailure()) d->reject();
  });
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
