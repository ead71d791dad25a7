/*
 * Measures column widths from the header text and the sample rows, and hands them to the table in
 * batches together with the batch's first column index. `baslat` resets the state, works out a
 * minimum width for numeric columns, and measures the first slice at once. Each later slice runs
 * from a zero-interval single-shot timer, so the event loop turns between slices. `durdur` ends
 * the chain, as does the deletion of the document or model, which nulls their `QPointer`s.
 */
#include "orvantis/arayuz/genislik_olcumu.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "orvantis/arayuz/belge.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace orvantis::genislik_olcumu {

GenislikOlcumu::GenislikOlcumu(tablo_gorunumu::TabloGorunumu* tablo, QObject* ebeveyn)
    : QObject(ebeveyn), tablo_(tablo), zamanlayici_(new QTimer(this)) {
  zamanlayici_->setSingleShot(true);
  zamanlayici_->setInterval(0);
  connect(zamanlayici_, &QTimer::timeout, this, [this] { dilim(0); });
}

void GenislikOlcumu::baslat(belge::Belge* belge, tablo_modeli::TabloModeli* model, int ekran) {
  belge_ = belge;
  model_ = model;
  sonraki_ = 0;
  const QFontMetrics olcu(tablo_->font());
  const auto& ornek = belge->ornek();
  // A numeric column may hold a counter whose first values are short: it gets room for as many
  // digits as the file is estimated to have records (its size over the sample's mean record).
  std::int64_t ornek_bayt = 0;
  for (const auto& satir : ornek)
    for (const auto& alan : satir) ornek_bayt += static_cast<std::int64_t>(alan.size()) + 1;
  // For example, 4 sample rows totalling 400 bytes give a mean of 100; a 5,000,000-byte file then
  // gives 50,000 records, which is 5 digits and so the width of "99999". The inner `max` guards a
  // mean that rounds to 0. An empty sample gives 0, which is one digit.
  const std::int64_t tahmini_kayit =
      ornek_bayt > 0
          ? belge->dizin()->boyut() / std::max<std::int64_t>(1, ornek_bayt / static_cast<std::int64_t>(ornek.size()))
          : 0;
  sayi_genisligi_ = tablo_gorunumu::hucre_genisligi(
      olcu, QString(static_cast<int>(std::to_string(tahmini_kayit).size()), QLatin1Char('9')));
  // The columns on screen now, and as many more as the first slice's time allows.
  dilim(ekran);
}

void GenislikOlcumu::durdur() {
  belge_ = nullptr;
  model_ = nullptr;
  zamanlayici_->stop();
}

void GenislikOlcumu::dilim(int ekran) {
  // Another document, or none, ends the measuring.
  if (!belge_ || !model_) return;
  const QFontMetrics olcu(tablo_->font());
  const auto& ornek = belge_->ornek();
  const auto& sag = model_->sag_hizali();
  // Capped at INT_MAX so that column indices fit in int.
  const int sutun = static_cast<int>(std::min<std::int64_t>(belge_->sutun_sayisi(), INT_MAX));
  QElapsedTimer sure;
  sure.start();
  std::vector<int> genislikler;
  int genislik = 0;
  // With `ekran` pixels still unfilled the slice keeps going; after that it stops at DILIM_MS.
  // Timer slices pass 0, so only the time bounds them.
  while (sonraki_ + static_cast<int>(genislikler.size()) < sutun && (genislik < ekran || sure.elapsed() < DILIM_MS)) {
    const int s = sonraki_ + static_cast<int>(genislikler.size());
    int w = olcu.horizontalAdvance(model_->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString()) +
            tablo_gorunumu::AD_PAYI;
    bool dolu = false;
    for (const auto& satir : ornek) {
      // Rows shorter than the column are skipped; a column with no sample value never gets
      // `sayi_genisligi_`.
      if (static_cast<std::size_t>(s) >= satir.size()) continue;
      dolu = true;
      w = std::max(w, tablo_gorunumu::hucre_genisligi(
                          olcu, tablo_modeli::tek_satir(QString::fromStdString(satir[static_cast<std::size_t>(s)]))));
    }
    if (dolu && static_cast<std::size_t>(s) < sag.size() && sag[static_cast<std::size_t>(s)])
      w = std::max(w, sayi_genisligi_);
    // The bound is applied before summing, so the screen check counts the widths as set.
    genislikler.push_back(tablo_gorunumu::genislik_siniri(w));
    genislik += genislikler.back();
  }
  tablo_->genislikleri_kur(genislikler, sonraki_);
  sonraki_ += static_cast<int>(genislikler.size());
  // The timer is restarted only while columns remain; once all are measured, `durdur` clears the
  // pointers.
  if (sonraki_ < sutun)
    zamanlayici_->start();
  else
    durdur();
}

}  // namespace orvantis::genislik_olcumu
