#pragma once
// What help page F1 opened: the help window is answered as it opens.
#include <QString>
#include <QWidget>
#include <cstddef>

#include "ortak/modal_cevap.h"
#include "orvantis/arayuz/yardim_penceresi.h"

namespace orvantis::test {

// Arms an answer for the next help window (the window under test `haric` aside): the key of the
// topic it shows goes to `konu`, and it closes. The timer that waits is returned, for a caller
// that stops waiting itself.
inline QTimer* yardim_konusunu_al(QString& konu, QWidget* haric) {
  return modal_cevapla(
      [&konu](QWidget* w) {
        auto* y = qobject_cast<yardim_penceresi::YardimPenceresi*>(w);
        if (!y) return false;
        konu = QString::fromUtf8(yardim_penceresi::KONULAR.at(static_cast<std::size_t>(y->liste->currentRow())).kok);
        y->close();
        return true;
      },
      haric);
}

}  // namespace orvantis::test
