#include "orvantis/arayuz/belge.h"

#include <atomic>
#include <stdexcept>
#include <utility>

namespace orvantis::belge {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> belge_sayaci{0};

void turleri_kaydet() {
  static const bool kayitli = [] {
    qRegisterMetaType<GorunumSonucu>();
    qRegisterMetaType<IstatistikSonucu>();
    qRegisterMetaType<Hucre>();
    qRegisterMetaType<std::optional<Hucre>>();
    qRegisterMetaType<disari::Sonuc>();
    qRegisterMetaType<IsSonucu>();
    qRegisterMetaType<IsTuru>();
    qRegisterMetaType<is_sonucu::Hata>();
    return true;
  }();
  (void)kayitli;
}

}  // namespace

// What the document's threads share with it. Threads hold it by shared pointer, so it (and the
// session) outlives a document whose thread runs past kapat()'s limits.
struct Belge::Ortak {
  std::uint64_t no = 0;
  std::shared_ptr<belge_oturumu::BelgeOturumu> oturum;
  std::shared_ptr<std::atomic<bool>> kapali = std::make_shared<std::atomic<bool>>(false);
  is_parcacigi::Nabiz nabiz;
};

Belge::Belge(const fs::path& yol, std::optional<QString> gorunen_ad, std::optional<std::string> kodlama,
             std::optional<char> ayrac, bool baslik, std::optional<fs::path> gecici_kopya,
             std::optional<fs::path> asil_yol)
    : QObject(nullptr),
      no_(++belge_sayaci),
      gorunen_ad_(std::move(gorunen_ad)),
      oturum_(std::make_shared<belge_oturumu::BelgeOturumu>(yol, std::move(kodlama), ayrac, baslik,
                                                            std::move(gecici_kopya), std::move(asil_yol))) {
  turleri_kaydet();
  o_ = std::make_shared<Ortak>();
  o_->no = no_;
  o_->oturum = oturum_;
  kapi_ = std::make_shared<is::Kapi>(this);
  isci_ = std::make_unique<is::Sira<IsSonucu>>("isci", kapi_, o_->kapali);

  nabiz_zamanlayici_ = new QTimer(this);
  nabiz_zamanlayici_->setTimerType(Qt::PreciseTimer);
  nabiz_zamanlayici_->setInterval(NABIZ_MS);
  connect(nabiz_zamanlayici_, &QTimer::timeout, this, [o = o_.get()] { o->nabiz.vur(); });
  nabiz_zamanlayici_->start();
}

Belge::~Belge() {
  if (!kapatildi_) kapat();
}

bool Belge::kapali() const { return o_->kapali->load(std::memory_order_acquire); }

std::optional<std::string> Belge::calisan_is() const { return isci_->calisan(); }

void Belge::kapat(const Sinirlar& s) {
  if (kapatildi_) return;
  kapatildi_ = true;
  o_->kapali->store(true, std::memory_order_release);
  // Nothing any thread sends reaches the document from here on, also what is already on its way.
  kapi_->kapat();
  nabiz_zamanlayici_->stop();
  dizini_iptal_et();
  aramayi_iptal_et();
  isi_iptal_et();
  if (dizin_is_) dizin_is_->bekle(s.dizin);
  if (arama_is_) arama_is_->bekle(s.arama);
  if (isci_->basladi()) {
    isci_->durdur();
    isci_->bekle(s.isci);
  }
  // A job still running past its limit closes the query object itself as it ends.
  oturum_->kapat();
}

void Belge::dizini_baslat() {
  if (dizin_is_ || kapatildi_) return;
  // The thread dereferences the document only in what it posts through the gate, which runs
  // on the interface thread while the document is open.
  Belge* b = this;
  dizin_is_ = std::make_unique<is::Is<DizinSonu>>(
      "dizin",
      [o = o_, kapi = kapi_, b](const is::Ilerleme&, const is::Iptal& iptal) {
        is_parcacigi::Seyreltici seyrek;
        auto ilerleme = [&](std::int64_t okunan, std::int64_t boyut) {
          o->nabiz.nefes(*o->kapali);
          if (seyrek.gecsin_mi(okunan, boyut))
            kapi->gonder([b, no = o->no, okunan, boyut] { emit b->dizin_ilerledi(no, okunan, boyut); });
        };
        return o->oturum->dizini_olustur(ilerleme, iptal);
      },
      kapi_,
      [this](is_sonucu::Sonuc<DizinSonu> sonuc) {
        // The main window waits for the end signal: an unexpected error, logged by the handler
        // of thread errors, still ends the pass.
        const DizinSonu* s = std::get_if<DizinSonu>(&sonuc);
        dizin_sonu_ = s ? *s : DizinSonu::HATA;
        emit dizin_bitti(no_, dizin_sonu_ == DizinSonu::TAMAM);
      });
  dizin_is_->beklenmeyeni_threade_birak();
  if (dizin_iptal_) dizin_is_->iptal_et();
  dizin_is_->baslat();
}

bool Belge::dizin_tamam() const { return oturum_->dizin_tamam(); }

DizinSonu Belge::dizin_sonu() const { return dizin_sonu_; }

void Belge::dizini_iptal_et() {
  // A cancel before the start still counts: the pass then stops before its first chunk.
  dizin_iptal_ = true;
  if (dizin_is_) dizin_is_->iptal_et();
}

void Belge::is_iste(belge_oturumu::Istek istek) {
  if (!dizin_tamam()) throw std::runtime_error("dizin bitmeden is yok");
  if (kapatildi_) return;
  const IsTuru tur = belge_oturumu::tur(istek);
  isci_->ekle(
      is_adi(tur),
      [o = o_, istek = std::move(istek)](const is::Iptal& iptal) { return o->oturum->calistir(istek, iptal); },
      [this, tur](is_sonucu::Sonuc<IsSonucu> sonuc) { teslim_et(std::move(sonuc), tur); });
}

void Belge::teslim_et(is_sonucu::Sonuc<IsSonucu> sonuc, IsTuru tur) {
  if (auto* hata = std::get_if<is_sonucu::Hata>(&sonuc)) {
    emit is_hatasi(no_, tur, *hata);
    return;
  }
  const IsSonucu& s = std::get<IsSonucu>(sonuc);
  // The view is the one reads use before anyone hears of it.
  if (const auto* g = std::get_if<GorunumSonucu>(&s)) alinan_gorunum_ = g->gorunum_no;
  emit is_bitti(no_, s, tur);
}

void Belge::isi_iptal_et() { isci_->iptal_et(); }

std::optional<fs::path> Belge::sorgu_kaynagi() const { return oturum_->sorgu_kaynagi(); }

double Belge::is_ilerlemesi() const {
  // After kapat a late worker may be closing the query object: its progress is not asked then.
  if (kapatildi_) return -1.0;
  return oturum_->ilerleme();
}

void Belge::gorunum_iste(std::vector<sorgu::Kosul> kosullar, std::optional<sorgu::Siralama> siralama,
                         sorgu::Baglac baglac) {
  is_iste(belge_oturumu::GorunumIstegi{std::move(kosullar), std::move(siralama), baglac});
}

void Belge::istatistik_iste(std::int64_t sutun) { is_iste(belge_oturumu::IstatistikIstegi{sutun}); }

void Belge::hazirlik_iste() { is_iste(belge_oturumu::HazirlikIstegi{}); }

std::vector<std::int64_t> Belge::sayfa(std::int64_t bas, std::int64_t n) {
  if (kapatildi_) return {};
  return oturum_->sayfa(bas, n, alinan_gorunum_);
}

std::optional<std::int64_t> Belge::gorunum_konumu(std::int64_t kayit) {
  if (kapatildi_) return std::nullopt;
  return oturum_->gorunum_konumu(kayit, alinan_gorunum_);
}

void Belge::csv_aktar_iste(Kapsam kapsam, std::string hedef, disari::CsvBicimi bicim) {
  is_iste(belge_oturumu::CsvIstegi{kapsam, std::move(hedef), std::move(bicim)});
}

void Belge::excel_aktar_iste(Kapsam kapsam, std::string hedef, std::string sayfa_adi) {
  is_iste(belge_oturumu::ExcelIstegi{kapsam, std::move(hedef), std::move(sayfa_adi)});
}

void Belge::donustur_iste(std::string hedef, disari::CsvBicimi bicim) {
  is_iste(belge_oturumu::DonusturmeIstegi{std::move(hedef), std::move(bicim)});
}

void Belge::bol_iste(std::string klasor, std::string ad, disari::CsvBicimi bicim,
                     std::optional<std::int64_t> parca_satir, std::optional<std::int64_t> sutun, std::string bos_adi) {
  is_iste(belge_oturumu::BolmeIstegi{std::move(klasor), std::move(ad), std::move(bicim), parca_satir, sutun,
                                     std::move(bos_adi)});
}

void Belge::aramayi_iptal_et() {
  if (arama_is_) arama_is_->iptal_et();
}

void Belge::ara(const QString& ifade, bool duyarli, bool ileri, std::int64_t kayit, std::int64_t sutun,
                bool gorunum_var) {
  if (kapatildi_) return;
  aramayi_iptal_et();
  belge_oturumu::AramaIstegi istek{ifade.toStdString(), duyarli, ileri, kayit, sutun, gorunum_var,
                                   gorunum_var ? alinan_gorunum_ : std::nullopt};
  // Replacing the running search closes its gate: its result never arrives.
  arama_is_ = std::make_unique<is::Is<std::optional<Hucre>>>(
      "arama",
      [o = o_, istek = std::move(istek)](const is::Ilerleme&, const is::Iptal& iptal) {
        return o->oturum->ara(istek, [&] {
          o->nabiz.nefes(*o->kapali);
          return iptal();
        });
      },
      kapi_,
      [this](is_sonucu::Sonuc<std::optional<Hucre>> sonuc) {
        // A cancelled search reports nothing. The search bar waits for the end signal: an
        // unexpected error, logged by the handler of thread errors, still ends the search.
        if (arama_is_->iptal_istendi()) return;
        if (const auto* h = std::get_if<is_sonucu::Hata>(&sonuc); h && h->tur == is_sonucu::Hata::Tur::kaynak_degisti) {
          emit arama_hatasi(no_, *h);
          return;
        }
        const auto* hucre = std::get_if<std::optional<Hucre>>(&sonuc);
        emit arama_bitti(no_, hucre ? *hucre : std::nullopt);
      });
  arama_is_->beklenmeyeni_threade_birak();
  arama_is_->baslat();
}

}  // namespace orvantis::belge
