/*
 * Turns a search bar request into a document search that starts at the current cell or at one end
 * of the file, then moves the table's current cell to the answer. ara stores the request in son_,
 * stamped with the model's reset count from gorunum_etiketi, and baslat hands it to the document.
 * The document's arama_bitti signal reaches bitti, which runs the same request again if the model
 * has reset since the stamp, and otherwise reports the result to the bar. Answers and errors that
 * carry another document's number are ignored.
 */
#include "orvantis/arayuz/tablo_aramasi.h"

#include <algorithm>
#include <climits>

#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"
#include "orvantis/cekirdek/arama.h"

namespace orvantis::tablo_aramasi {

using metinler::D;

TabloAramasi::TabloAramasi(arama_cubugu::AramaCubugu* cubuk, tablo_gorunumu::TabloGorunumu* tablo, QObject* ebeveyn)
    : QObject(ebeveyn), cubuk_(cubuk), tablo_(tablo) {}

void TabloAramasi::belge_kur(belge::Belge* belge, tablo_modeli::TabloModeli* model) {
  belge_ = belge;
  model_ = model;
  // A request from the previous document is cleared, so bitti never restarts it against this one.
  son_.reset();
  if (belge) {
    connect(belge, &belge::Belge::arama_bitti, this, &TabloAramasi::bitti);
    connect(belge, &belge::Belge::arama_hatasi, this, [this](quint64 no, const is_sonucu::Hata&) {
      if (!belge_ || belge_->no() != no) return;
      // The only error a search reports, in the index pass's words.
      cubuk_->sonuc(arama_cubugu::AramaSonucu::basarisiz);
      emit basarisiz(D("dizin.hata.kaynak_degisti"));
    });
  }
  cubuk_->destek_kur(belge ? this : nullptr);
}

std::uint64_t TabloAramasi::gorunum_etiketi() {
  if (izlenen_ != model_) {
    // Each model belongs to one document; its resets are its changes of order.
    izlenen_ = model_;
    // Bumping the count on a model switch makes any request stamped under the old model look stale
    // to bitti.
    ++kusak_;
    if (model_)
      connect(model_, &QAbstractItemModel::modelReset, this, [this, m = model_.data()] {
        if (izlenen_ == m) ++kusak_;
      });
  }
  return kusak_;
}

void TabloAramasi::ara(const QString& ifade, bool duyarli, bool ileri, bool bastan) {
  if (!belge_ || !model_) return;
  const QModelIndex idx = tablo_->gecerli();
  // Default start is one record before the first data record at the first column, which searches
  // forward from the top. Searching backward from the start begins at the last known record and
  // the column end instead.
  std::int64_t kayit = belge_->ilk_veri() - 1, sutun = arama::SUTUN_BASI;
  if (bastan || !idx.isValid()) {
    if (!ileri) {
      kayit = belge_->dizin()->bilinen();
      sutun = arama::SUTUN_SONU;
    }
  } else if (const auto k = model_->kayit_no(idx.row())) {
    kayit = *k;
    sutun = idx.column();
  }
  son_ = Istek{ifade, duyarli, ileri, kayit, sutun, gorunum_etiketi()};
  baslat();
}

void TabloAramasi::baslat() {
  if (!belge_ || !model_ || !son_) return;
  belge_->ara(son_->ifade, son_->duyarli, son_->ileri, son_->kayit, son_->sutun, model_->gorunum_var());
}

void TabloAramasi::iptal_et() {
  if (belge_) belge_->aramayi_iptal_et();
}

void TabloAramasi::bitti(quint64 no, const std::optional<belge::Hucre>& sonuc) {
  if (!belge_ || !model_ || belge_->no() != no) return;
  // The model reset after the request was stamped, so a found row would belong to the old order.
  // The request is restamped and run again, and the bar shows no result yet.
  if (son_ && son_->gorunum != gorunum_etiketi()) {
    son_->gorunum = gorunum_etiketi();
    baslat();
    cubuk_->sonuc(arama_cubugu::AramaSonucu::henuz_yok);
    return;
  }
  if (!sonuc) {
    cubuk_->sonuc(arama_cubugu::AramaSonucu::bulunamadi);
    emit yanitlandi();
    return;
  }
  model_->dizini_izle();
  // Rows beyond int range are capped at INT_MAX for the view.
  const int satir = static_cast<int>(std::min<std::int64_t>(sonuc->satir, INT_MAX));
  tablo_->gecerli_kur(satir, static_cast<int>(sonuc->sutun), tablo_gorunumu::TabloGorunumu::Konum::Ortala);
  // The vertical header gives the row's line in the file; the bar gets 0 when the header has none.
  const QVariant dosya_satiri = model_->headerData(satir, Qt::Vertical, Qt::DisplayRole);
  cubuk_->sonuc(arama_cubugu::AramaSonucu::bulundu, dosya_satiri.isValid() ? dosya_satiri.toLongLong() : 0);
  emit yanitlandi();
}

}  // namespace orvantis::tablo_aramasi
