#pragma once
// Answers to the modal dialogs a window under test opens: a timer armed before the call that
// opens one waits for it to become the active modal widget and then answers it.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>

#include "orvantis/diller.h"

namespace orvantis::test {

// Calls `cevap` with the active modal widget that is not `haric` (the window under test when it
// runs modally itself) until it answers true: it returns false for a widget it does not expect.
// The timer is returned for a caller that stops waiting itself; it deletes itself once answered.
inline QTimer* modal_cevapla(std::function<bool(QWidget*)> cevap, QWidget* haric = nullptr) {
  auto* t = new QTimer;
  t->setInterval(5);
  QPointer<QWidget> disari(haric);
  QObject::connect(t, &QTimer::timeout, [t, cevap, disari, haric] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || (haric && w == disari.data()) || !w->isVisible()) return;
    t->stop();
    if (cevap(w))
      t->deleteLater();
    else
      t->start();
  });
  t->start();
  return t;
}

// Answers the next message box with `dugme`, after handing its text to `metin` when given.
inline void kutu_cevapla(QMessageBox::StandardButton dugme, QString* metin = nullptr, QString* baslik = nullptr,
                         QWidget* haric = nullptr) {
  modal_cevapla(
      [dugme, metin, baslik](QWidget* w) {
        auto* k = qobject_cast<QMessageBox*>(w);
        if (!k || !k->button(dugme)) return false;
        if (metin) *metin = k->text();
        if (baslik) *baslik = k->windowTitle();
        k->button(dugme)->click();
        return true;
      },
      haric);
}

// A path as Qt's file dialogs give it back (their folder, their choice): forward slashes between
// the parts on every system, where Windows' own form of the path has backslashes.
inline QString qt_yolu(const std::filesystem::path& p) {
  return QDir::fromNativeSeparators(QString::fromStdU16String(p.u16string()));
}

// Types `yol` into a file dialog as a user would: its folder, then its name in the name field
// (selectFile leaves the field alone once it has the focus).
inline void dosya_yaz(QFileDialog* d, const QString& yol) {
  const QFileInfo bilgi(yol);
  d->setDirectory(bilgi.absolutePath());
  if (auto* alan = d->findChild<QLineEdit*>("fileNameEdit"))
    alan->setText(bilgi.fileName());
  else
    d->selectFile(yol);
}

// Answers the next file dialog with `yol` (accepted), or cancels it when `yol` is empty; what the
// dialog showed (folder, selected name, filters) is left in the optional outputs.
struct DosyaDialogu {
  QString klasor;
  QString secili;
  QStringList suzgecler;
  QString uzanti;
  QString baslik;
};
inline void dosya_cevapla(const QString& yol, DosyaDialogu* gorulen = nullptr, QWidget* haric = nullptr) {
  modal_cevapla(
      [yol, gorulen](QWidget* w) {
        auto* d = qobject_cast<QFileDialog*>(w);
        if (!d) return false;
        if (gorulen) {
          gorulen->klasor = d->directory().absolutePath();
          gorulen->secili = d->selectedFiles().value(0);
          gorulen->suzgecler = d->nameFilters();
          gorulen->uzanti = d->defaultSuffix();
          gorulen->baslik = d->windowTitle();
        }
        if (yol.isEmpty()) {
          d->reject();
          return true;
        }
        dosya_yaz(d, yol);
        static_cast<QDialog*>(d)->accept();
        return true;
      },
      haric);
}

// Makes `w` the active window, as a click on it would, so its window shortcuts answer keys.
inline bool etkinlestir(QWidget* w) {
  w->activateWindow();
  return QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
}

inline QString T(std::string_view anahtar, const diller::Alanlar& alanlar = {}) {
  return QString::fromStdString(diller::D(anahtar, alanlar));
}

}  // namespace orvantis::test
