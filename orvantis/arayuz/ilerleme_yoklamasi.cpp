/*
 * Polls a value at a fixed interval: while the repeating timer runs between `baslat` and `durdur`,
 * each tick passes the result of `oku_` to `goster_`. Nothing is read at start; the first read
 * comes one interval later. Both functions are called without a check.
 */
#include "orvantis/arayuz/ilerleme_yoklamasi.h"

#include <QTimer>
#include <utility>

namespace orvantis::ilerleme_yoklamasi {

IlerlemeYoklamasi::IlerlemeYoklamasi(int aralik_ms, std::function<double()> oku, std::function<void(double)> goster,
                                     QObject* ebeveyn)
    : QObject(ebeveyn), zamanlayici_(new QTimer(this)), oku_(std::move(oku)), goster_(std::move(goster)) {
  zamanlayici_->setInterval(aralik_ms);
  connect(zamanlayici_, &QTimer::timeout, this, [this] { goster_(oku_()); });
}

void IlerlemeYoklamasi::baslat() { zamanlayici_->start(); }

void IlerlemeYoklamasi::durdur() { zamanlayici_->stop(); }

bool IlerlemeYoklamasi::calisiyor() const { return zamanlayici_->isActive(); }

}  // namespace orvantis::ilerleme_yoklamasi
