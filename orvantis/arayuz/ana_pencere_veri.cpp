// The main window's sort, filter and statistics commands. None computes anything: each checks
// readiness, updates the filter and sort in force and asks the document for a job, or, when
// neither a filter nor a sort remains, puts the table back into file order at once.
#include <QDialog>
#include <QHeaderView>
#include <QStatusBar>

#include "orvantis/arayuz/ana_pencere.h"
#include "orvantis/arayuz/coklu_filtre_penceresi.h"
#include "orvantis/arayuz/filtre_penceresi.h"
#include "orvantis/arayuz/istatistik_penceresi.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/modal.h"
#include "orvantis/arayuz/tablo_gorunumu.h"
#include "orvantis/arayuz/tablo_modeli.h"

namespace orvantis::ana_pencere {

using metinler::D;

QStringList AnaPencere::_sutun_adlari() const {
  QStringList adlar;
  for (std::int64_t i = 0; i < belge_->sutun_sayisi(); ++i) adlar << sutun_adi(static_cast<int>(i));
  return adlar;
}

void AnaPencere::_baslik_izle() {
  if (_baslik_izleniyor) return;
  _baslik_izleniyor = true;
  // Until a first sort the indicator is hidden and its flips are never seen.
  connect(tablo->yatay_baslik(), &QHeaderView::sectionPressed, this, [this] {
    const QHeaderView* h = tablo->yatay_baslik();
    _basilan_gosterge = std::pair{h->sortIndicatorSection(), h->sortIndicatorOrder()};
  });
}

void AnaPencere::sirala(bool artan) { sirala(artan, _sutun()); }

void AnaPencere::sirala(bool artan, int sutun) {
  _baslik_izle();
  if (!_hazir()) return;
  const auto& turler = belge_->sutun_turleri();
  if (sutun < 0 || static_cast<std::size_t>(sutun) >= turler.size()) return;
  gorunum_.siralama_iste(sorgu::Siralama{sutun, artan, turler[static_cast<std::size_t>(sutun)]});
  _gorunum_iste(D("is.siralama"));
}

void AnaPencere::_baslik_tiklandi(int sutun) {
  if (_basilan_gosterge) {
    tablo->yatay_baslik()->setSortIndicator(_basilan_gosterge->first, _basilan_gosterge->second);
    _basilan_gosterge.reset();
  }
  const auto& siralama = gorunum_.siralama();
  const bool artan = !(siralama && siralama->sutun == sutun && siralama->artan);
  sirala(artan, sutun);
}

void AnaPencere::siralamayi_kaldir() {
  if (!_hazir() || !gorunum_.siralama()) return;
  gorunum_.siralama_iste(std::nullopt);
  _siralama_gostergesi();
  if (gorunum_.gorunum_gerekli())
    _gorunum_iste(D("is.filtre"));
  else
    _dosya_sirasi();
}

void AnaPencere::filtre_ac() {
  if (!_hazir()) return;
  const std::uint64_t no = belge_->no();
  std::optional<sorgu::Kosul> onceki;
  if (const auto& f = gorunum_.filtre(); f && f->kosullar.size() == 1) onceki = f->kosullar.front();
  auto* p = new filtre_penceresi::FiltrePenceresi(_sutun_adlari(), belge_->sutun_turleri(), _sutun(), onceki, this);
  if (modal::ac(p) != QDialog::Accepted) return;
  const sorgu::Kosul kosul = p->sonuc();
  // A second instance's message, handled in the dialog's loop, may have replaced or closed the
  // document, or started a job.
  if (!_belge_hazir(no)) return;
  gorunum_.filtre_iste(Filtre{{kosul}, sorgu::Baglac::ve});
  _gorunum_iste(D("is.filtre"));
}

void AnaPencere::coklu_filtre_ac() {
  if (!_hazir()) return;
  const std::uint64_t no = belge_->no();
  std::optional<coklu_filtre_penceresi::Filtre> onceki;
  if (const auto& f = gorunum_.filtre()) onceki = coklu_filtre_penceresi::Filtre{f->kosullar, f->baglac};
  auto* p = new coklu_filtre_penceresi::CokluFiltrePenceresi(_sutun_adlari(), belge_->sutun_turleri(), _sutun(), onceki,
                                                             this);
  if (modal::ac(p) != QDialog::Accepted) return;
  coklu_filtre_penceresi::Filtre sonuc = p->sonuc();
  if (!_belge_hazir(no)) return;
  gorunum_.filtre_iste(Filtre{std::move(sonuc.kosullar), sonuc.baglac});
  _gorunum_iste(D("is.filtre"));
}

void AnaPencere::filtreyi_kaldir() {
  if (!_hazir() || !gorunum_.filtre()) return;
  gorunum_.filtre_iste(std::nullopt);
  if (gorunum_.gorunum_gerekli())
    _gorunum_iste(D("is.siralama"));
  else
    _dosya_sirasi();
}

void AnaPencere::istatistik_ac() {
  if (!_hazir()) return;
  _sorgu_basladi(D("is.istatistik"));
  belge_->istatistik_iste(_sutun());
}

void AnaPencere::_istatistik_goster(const belge::IstatistikSonucu& sonuc) {
  if (!belge_) return;
  const auto& turler = belge_->sutun_turleri();
  if (sonuc.sutun < 0 || static_cast<std::size_t>(sonuc.sutun) >= turler.size()) return;
  auto* p = new istatistik_penceresi::IstatistikPenceresi(
      sutun_adi(static_cast<int>(sonuc.sutun)), turler[static_cast<std::size_t>(sonuc.sutun)], sonuc.istatistik, this);
  modal::ac(p);
}

}  // namespace orvantis::ana_pencere
