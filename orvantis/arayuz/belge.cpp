#include "orvantis/arayuz/belge.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "orvantis/cekirdek/arama.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/sorgu_arama.h"
#include "orvantis/yollar.h"

namespace orvantis::belge {

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> belge_sayaci{0};

std::mutex sinir_kilidi;
std::optional<Sinirlar> sinir_sabit;

Sinirlar sinirlar() {
  std::lock_guard k(sinir_kilidi);
  return sinir_sabit.value_or(Sinirlar{});
}

// Code points of UTF-8 text.
std::int64_t karakter_sayisi(const std::string& s) {
  return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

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

const char* kapsam_metni(Kapsam k) {
  switch (k) {
    case Kapsam::DOSYA:
      return "dosya";
    case Kapsam::GORUNUM:
      return "gorunum";
    case Kapsam::SIRALI:
      return "sirali";
  }
  return "dosya";
}

Asama Asama::basla(Kaynak kaynak, double bas, double son) {
  return {kaynak, bas, son, kaynak == Kaynak::KENDI ? bas : -1.0};
}

void Asama::ilerle(std::int64_t yapilan, std::int64_t toplam) {
  const double oran = toplam == 0 ? 1.0 : static_cast<double>(yapilan) / static_cast<double>(toplam);
  yuzde = bas + (son - bas) * oran;
}

double Asama::oku(double duckdb) const {
  if (kaynak == Kaynak::KENDI) return yuzde;
  if (duckdb < 0) return -1.0;
  return bas + (son - bas) * duckdb / 100.0;
}

const char* is_adi(IsTuru tur) {
  switch (tur) {
    case IsTuru::GORUNUM:
      return "gorunum";
    case IsTuru::ISTATISTIK:
      return "istatistik";
    case IsTuru::HAZIRLIK:
      return "hazirlik";
    case IsTuru::DISARI:
      return "disari";
  }
  return "gorunum";
}

void sinirlari_sabitle(std::optional<Sinirlar> s) {
  std::lock_guard k(sinir_kilidi);
  sinir_sabit = s;
}

// What the document's threads share with it. Threads hold it by shared pointer, so it outlives
// a document whose thread runs past kapat()'s limits.
struct Belge::Ortak {
  std::uint64_t no = 0;
  std::shared_ptr<dizin::Dizin> dizin;
  bool baslik_var = true;
  std::int64_t sutun_sayisi = 1;
  std::vector<turler::Tur> sutun_turleri;
  std::shared_ptr<std::atomic<bool>> kapali = std::make_shared<std::atomic<bool>>(false);
  is_parcacigi::Nabiz nabiz;

  // The query object, its copy and spill folder; who closes the query object (fault-free
  // whichever of kapat() and the leaving worker comes second).
  mutable std::mutex sorgu_kilidi;
  std::shared_ptr<sorgu::Sorgu> sorgu;
  std::optional<fs::path> sorgu_kopyasi;
  std::optional<fs::path> tasma_klasoru;
  bool isci_bitti = false;
  bool kapatma_istendi = false;

  // Progress of the running job's stage, published as one value.
  using Kaynak = Asama::Kaynak;
  mutable std::mutex ilerleme_kilidi;
  Asama asama_;

  Asama asama_al() const {
    std::lock_guard k(ilerleme_kilidi);
    return asama_;
  }

  bool kapandi() const { return kapali->load(std::memory_order_acquire); }

  std::shared_ptr<sorgu::Sorgu> sorgu_al() const {
    std::lock_guard k(sorgu_kilidi);
    return sorgu;
  }
  std::optional<fs::path> kopya_al() const {
    std::lock_guard k(sorgu_kilidi);
    return sorgu_kopyasi;
  }

  void asama(Kaynak k, double b, double s) {
    std::lock_guard kl(ilerleme_kilidi);
    asama_ = Asama::basla(k, b, s);
  }
  void kendi_ilerleme(std::int64_t yapilan, std::int64_t toplam) {
    std::lock_guard kl(ilerleme_kilidi);
    asama_.ilerle(yapilan, toplam);
  }
  disari::Ilerleme kendi() {
    return [this](std::int64_t y, std::int64_t t) { kendi_ilerleme(y, t); };
  }

  // The one place where a job's cancel reaches DuckDB.
  static std::function<bool()> duckdb_iptali(const is::Iptal& iptal) { return iptal; }

  std::optional<fs::path> kaynak_yolu() const {
    if (sorgu::kopya_gerekli(*dizin)) return kopya_al();
    return disari::yol_yap(dizin->yol());
  }

  // Worker thread: the UTF-8 query copy, made once, when DuckDB's CSV reader cannot read the file
  // (the SQL session reads through it).
  void kopya_kur(const is::Iptal& iptal) {
    if (!sorgu::kopya_gerekli(*dizin) || kopya_al()) return;
    const fs::path yol = yollar::hazirla(yollar::gecici_klasoru()) / ("sorgu_" + platform::uuid_hex() + ".csv");
    asama(Kaynak::KENDI, 0, 100);
    if (!donustur::sorgu_kopyasi(*dizin, yol, kendi(), iptal)) throw sorgu::SorguHatasi("iptal", "kopya");
    {
      std::lock_guard k(sorgu_kilidi);
      sorgu_kopyasi = yol;
    }
    gunluk::get().info("sorgu kopyasi hazir kodlama=%s", dizin->kodlama());
  }

  // Worker thread: the query object. It reads the records through the index, in any encoding,
  // so views and statistics need no copy.
  void sorgu_kur() {
    fs::path tasma;
    {
      std::lock_guard k(sorgu_kilidi);
      if (!tasma_klasoru) tasma_klasoru = yollar::gecici_klasoru() / ("duckdb_" + platform::uuid_hex());
      tasma = *tasma_klasoru;
    }
    yollar::hazirla(tasma);
    auto s = std::make_shared<sorgu::Sorgu>(dizin, baslik_var, sutun_sayisi, tasma);
    std::lock_guard k(sorgu_kilidi);
    sorgu = std::move(s);
  }

  // Closes the query object and removes its spill folder; under sorgu_kilidi.
  void sorgu_kapat_kilitli() {
    if (sorgu) sorgu->kapat();
    // The database goes with its last holder; until then a statement it was interrupted in may
    // still write its spill files.
    sorgu.reset();
    if (tasma_klasoru) {
      std::error_code e;
      fs::remove_all(*tasma_klasoru, e);
    }
  }

  // The last holder may be a worker's job that outlived the document and its exit step: what
  // the closed document left to that worker goes with it.
  ~Ortak() {
    if (kapatma_istendi && !isci_bitti) sorgu_kapat_kilitli();
  }

  // The worker's last step: once the document has closed, the worker closes the query object.
  void isci_cikisi() {
    std::optional<fs::path> kopya;
    {
      std::lock_guard k(sorgu_kilidi);
      isci_bitti = true;
      if (!kapatma_istendi) return;
      sorgu_kapat_kilitli();
      kopya = sorgu_kopyasi;
    }
    if (kopya) kopya_sil(*kopya);
  }

  static void kopya_sil(const fs::path& yol) {
    std::error_code e;
    fs::remove(yol, e);
    if (e && e != std::errc::no_such_file_or_directory)
      gunluk::get().warning("gecici kopya silinemedi errno=%s", e.value());
  }

  // Worker thread: one job after its first stage and, when it needs one, the query object.
  IsSonucu is_calistir(const std::function<IsSonucu(const is::Iptal&)>& islev, bool duckdb_gerekli,
                       const is::Iptal& iptal) {
    asama(duckdb_gerekli ? Kaynak::DUCKDB : Kaynak::KENDI, 0, 100);
    if (const auto s = sorgu_al()) s->tarama_sifirla();
    if (duckdb_gerekli && !sorgu_al()) sorgu_kur();
    return islev(iptal);
  }
};

Belge::Belge(const fs::path& yol, std::optional<QString> gorunen_ad, std::optional<std::string> kodlama,
             std::optional<char> ayrac, bool baslik, std::optional<fs::path> gecici_kopya,
             std::optional<fs::path> asil_yol)
    : QObject(nullptr),
      no_(++belge_sayaci),
      dizin_(std::make_shared<dizin::Dizin>(yol, dizin::BLOK, kodlama, ayrac)),
      gorunen_ad_(std::move(gorunen_ad)),
      gecici_kopya_(std::move(gecici_kopya)),
      asil_yol_(std::move(asil_yol)),
      zorla_kodlama_(std::move(kodlama)),
      zorla_ayrac_(ayrac),
      baslik_var_(baslik) {
  turleri_kaydet();
  const std::vector<dizin::Satir> satirlar = dizin_->ilk_kayitlar(ORNEK_KAYIT);
  std::size_t en_cok = 1;
  for (const auto& s : satirlar) en_cok = std::max(en_cok, s.size());
  sutun_sayisi_ = static_cast<std::int64_t>(en_cok);
  if (baslik && !satirlar.empty()) basliklar_ = satirlar[0];
  const std::size_t ilk = baslik && !satirlar.empty() ? 1 : 0;
  // Views into the sample, one buffer for every column: a file may have 100,000 of them.
  std::vector<std::optional<std::string_view>> degerler(satirlar.size() - ilk);
  sutun_turleri_.reserve(en_cok);
  for (std::size_t i = 0; i < en_cok; ++i) {
    for (std::size_t r = ilk; r < satirlar.size(); ++r)
      degerler[r - ilk] = i < satirlar[r].size() ? std::optional<std::string_view>(satirlar[r][i]) : std::nullopt;
    sutun_turleri_.emplace_back(turler::sutun_turu(std::span<const std::optional<std::string_view>>(degerler)));
  }
  for (std::size_t r = ilk; r < satirlar.size() && ornek_.size() < ORNEK_SATIR; ++r) ornek_.push_back(satirlar[r]);

  o_ = std::make_shared<Ortak>();
  o_->no = no_;
  o_->dizin = dizin_;
  o_->baslik_var = baslik_var_;
  o_->sutun_sayisi = sutun_sayisi_;
  o_->sutun_turleri = sutun_turleri_;
  kapi_ = std::make_shared<is::Kapi>(this);
  std::weak_ptr<Ortak> zayif = o_;
  isci_ = std::make_unique<is::Sira<IsSonucu>>("isci", kapi_, o_->kapali, [zayif] {
    if (auto o = zayif.lock()) o->isci_cikisi();
  });

  nabiz_zamanlayici_ = new QTimer(this);
  nabiz_zamanlayici_->setTimerType(Qt::PreciseTimer);
  nabiz_zamanlayici_->setInterval(NABIZ_MS);
  connect(nabiz_zamanlayici_, &QTimer::timeout, this, [o = o_.get()] { o->nabiz.vur(); });
  nabiz_zamanlayici_->start();
}

Belge::~Belge() {
  if (!kapatildi_) kapat();
}

bool Belge::kapali() const { return o_->kapandi(); }

std::optional<std::string> Belge::calisan_is() const { return isci_->calisan(); }

void Belge::kapat() {
  if (kapatildi_) return;
  kapatildi_ = true;
  o_->kapali->store(true, std::memory_order_release);
  // Nothing any thread sends reaches the document from here on, also what is already on its way.
  kapi_->kapat();
  nabiz_zamanlayici_->stop();
  dizini_iptal_et();
  aramayi_iptal_et();
  isi_iptal_et();
  const Sinirlar s = sinirlar();
  if (dizin_is_) dizin_is_->bekle(s.dizin);
  if (arama_is_) arama_is_->bekle(s.arama);
  if (isci_->basladi()) {
    isci_->durdur();
    isci_->bekle(s.isci);
  }
  {
    // A worker still running past its limit closes the query object itself as it leaves.
    std::lock_guard k(o_->sorgu_kilidi);
    o_->kapatma_istendi = true;
    if (o_->isci_bitti || !isci_->basladi()) o_->sorgu_kapat_kilitli();
  }
  dizin_->kapat();
  if (gecici_kopya_) Ortak::kopya_sil(*gecici_kopya_);
  if (auto kopya = o_->kopya_al()) Ortak::kopya_sil(*kopya);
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
        try {
          if (!o->dizin->olustur(ilerleme, iptal)) return DizinSonu::IPTAL;
          gunluk::get().info("dizin bitti kayit=%d cok_satirli=%s", o->dizin->kayit().value_or(0),
                             o->dizin->cok_satirli() ? "True" : "False");
          return DizinSonu::TAMAM;
        } catch (const std::system_error& e) {
          gunluk::get().warning("dizin okunamadi errno=%s", e.code().value());
          return DizinSonu::OKUNAMADI;
        } catch (const dizin::KaynakDegisti&) {
          gunluk::get().warning("dizin durdu kaynak_degisti");
          return DizinSonu::KAYNAK_DEGISTI;
        }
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

bool Belge::dizin_tamam() const { return dizin_->kayit().has_value(); }

DizinSonu Belge::dizin_sonu() const { return dizin_sonu_; }

void Belge::dizini_iptal_et() {
  // A cancel before the start still counts: the pass then stops before its first chunk.
  dizin_iptal_ = true;
  if (dizin_is_) dizin_is_->iptal_et();
}

void Belge::is_ekle(IsTuru tur, std::function<IsSonucu(const is::Iptal&)> islev, bool duckdb_gerekli) {
  if (!dizin_tamam()) throw std::runtime_error("dizin bitmeden is yok");
  if (kapatildi_) return;
  isci_->ekle(
      is_adi(tur),
      [o = o_, islev = std::move(islev), duckdb_gerekli](const is::Iptal& iptal) {
        return o->is_calistir(islev, duckdb_gerekli, iptal);
      },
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
  emit is_bitti(no_, s);
}

void Belge::isi_iptal_et() { isci_->iptal_et(); }

std::optional<fs::path> Belge::sorgu_kaynagi() const { return o_->kaynak_yolu(); }

double Belge::is_ilerlemesi() const {
  // After kapat a late worker may be closing the query object: its progress is not asked then.
  if (kapatildi_) return -1.0;
  const auto calisan = isci_->calisan();
  if (!calisan || calisan->empty()) return -1.0;
  const Asama a = o_->asama_al();
  if (a.kaynak == Asama::Kaynak::KENDI) return a.oku(-1.0);
  const auto s = o_->sorgu_al();
  if (!s) return a.oku(-1.0);
  // DuckDB tells nothing of a scan of its records through the index, which is most of a view
  // or statistics job: the scan's own count stands in until DuckDB's figure passes it. Other
  // jobs scan nothing, and the count a finished view left behind must not stand for them.
  const bool tarar = *calisan == is_adi(IsTuru::GORUNUM) || *calisan == is_adi(IsTuru::ISTATISTIK);
  return a.oku(tarar ? std::max(s->ilerleme(), s->tarama_ilerlemesi()) : s->ilerleme());
}

void Belge::gorunum_iste(std::vector<sorgu::Kosul> kosullar, std::optional<sorgu::Siralama> siralama,
                         std::string baglac) {
  auto o = o_.get();
  is_ekle(
      IsTuru::GORUNUM,
      [o, kosullar = std::move(kosullar), siralama = std::move(siralama),
       baglac = std::move(baglac)](const is::Iptal& iptal) {
        const auto s = o->sorgu_al();
        const std::int64_t satir = s->gorunum(kosullar, siralama, baglac, Ortak::duckdb_iptali(iptal));
        return IsSonucu(GorunumSonucu{satir, s->gorunum_no()});
      },
      true);
}

void Belge::istatistik_iste(std::int64_t sutun) {
  auto o = o_.get();
  is_ekle(
      IsTuru::ISTATISTIK,
      [o, sutun](const is::Iptal& iptal) {
        if (sutun < 0 || sutun >= static_cast<std::int64_t>(o->sutun_turleri.size()))
          throw std::out_of_range("sutun disi");
        const auto s = o->sorgu_al();
        auto ist = s->istatistik(sutun, o->sutun_turleri[static_cast<std::size_t>(sutun)], Ortak::duckdb_iptali(iptal));
        return IsSonucu(IstatistikSonucu{sutun, std::move(ist)});
      },
      true);
}

void Belge::hazirlik_iste() {
  auto o = o_.get();
  is_ekle(
      IsTuru::HAZIRLIK,
      [o](const is::Iptal& iptal) {
        o->kopya_kur(iptal);
        return IsSonucu(HazirlikSonucu{o->kaynak_yolu()});
      },
      false);
}

std::vector<std::int64_t> Belge::sayfa(std::int64_t bas, std::int64_t n) {
  const auto s = o_->sorgu_al();
  if (!s || !alinan_gorunum_ || kapatildi_) return {};
  try {
    return s->sayfa(bas, n, nullptr, alinan_gorunum_);
  } catch (const sorgu::SorguHatasi& e) {
    gunluk::get().warning("sayfa okunamadi tur=%s", e.tur);
    return {};
  }
}

std::optional<std::int64_t> Belge::gorunum_konumu(std::int64_t kayit) {
  const auto s = o_->sorgu_al();
  if (!s || !alinan_gorunum_ || kapatildi_) return std::nullopt;
  try {
    return s->konum(kayit, s->okuyucu(), alinan_gorunum_);
  } catch (const sorgu::SorguHatasi&) {
    return std::nullopt;
  }
}

std::vector<std::string> Belge::korunanlar() const {
  std::vector<std::string> k;
  if (!dizin_->yol().empty()) k.push_back(dizin_->yol());
  if (asil_yol_ && !asil_yol_->empty()) k.push_back(disari::yol_metni(*asil_yol_));
  return k;
}

std::vector<double> Belge::sutun_genislikleri() const {
  std::vector<double> g;
  for (std::int64_t i = 0; i < sutun_sayisi_; ++i) {
    std::int64_t l = 8;
    for (const auto& satir : ornek_)
      if (static_cast<std::int64_t>(satir.size()) > i)
        l = std::max(l, karakter_sayisi(satir[static_cast<std::size_t>(i)]));
    g.push_back(static_cast<double>(std::min<std::int64_t>(l + 2, 60)));
  }
  return g;
}

namespace {

// The record source of a scope, built on the worker when the job runs. View pages come through
// page cursors of the source's own, closed when the pages end, on a failure and with the source.
std::unique_ptr<disari::Kaynak> kaynak_kur(Kapsam kapsam, const std::shared_ptr<dizin::Dizin>& d, bool baslik_var,
                                           const std::shared_ptr<sorgu::Sorgu>& s, const is::Iptal& iptal,
                                           const disari::Ilerleme& ilerleme1,
                                           const std::function<void(double, double)>& asama) {
  const std::int64_t ilk_veri = baslik_var ? 1 : 0;
  if (kapsam == Kapsam::DOSYA) return disari::dosya_kaynagi(d, ilk_veri);
  if (kapsam == Kapsam::GORUNUM) return disari::gorunum_kaynagi(d, s.get(), ilk_veri, false);
  asama(0, 50);
  return disari::gorunum_kaynagi(d, s.get(), ilk_veri, true, yollar::hazirla(yollar::gecici_klasoru()), iptal,
                                 ilerleme1, [asama] { asama(50, 100); });
}

}  // namespace

void Belge::csv_aktar_iste(Kapsam kapsam, std::string hedef, disari::CsvBicimi bicim) {
  auto o = o_.get();
  is_ekle(
      IsTuru::DISARI,
      [o, kapsam, hedef = std::move(hedef), bicim = std::move(bicim), korunan = korunanlar()](const is::Iptal& iptal) {
        auto asama = [o](double b, double s) { o->asama(Ortak::Kaynak::KENDI, b, s); };
        auto k = kaynak_kur(kapsam, o->dizin, o->baslik_var, o->sorgu_al(), iptal, o->kendi(), asama);
        if (kapsam != Kapsam::SIRALI) asama(0, 100);
        return IsSonucu(disari::csv_aktar(*k, hedef, bicim, korunan, o->kendi(), iptal));
      },
      kapsam != Kapsam::DOSYA);
}

void Belge::excel_aktar_iste(Kapsam kapsam, std::string hedef, std::string sayfa_adi) {
  auto o = o_.get();
  is_ekle(
      IsTuru::DISARI,
      [o, kapsam, hedef = std::move(hedef), sayfa_adi = std::move(sayfa_adi), korunan = korunanlar(),
       genislik = sutun_genislikleri()](const is::Iptal& iptal) {
        auto asama = [o](double b, double s) { o->asama(Ortak::Kaynak::KENDI, b, s); };
        auto k = kaynak_kur(kapsam, o->dizin, o->baslik_var, o->sorgu_al(), iptal, o->kendi(), asama);
        if (kapsam != Kapsam::SIRALI) asama(0, 100);
        return IsSonucu(
            disari::excel_aktar(*k, hedef, sayfa_adi, o->sutun_turleri, korunan, o->kendi(), iptal, genislik));
      },
      kapsam != Kapsam::DOSYA);
}

void Belge::bol_iste(std::string klasor, std::string ad, disari::CsvBicimi bicim,
                     std::optional<std::int64_t> parca_satir, std::optional<std::int64_t> sutun, std::string bos_adi) {
  auto o = o_.get();
  is_ekle(
      IsTuru::DISARI,
      [o, klasor = std::move(klasor), ad = std::move(ad), bicim = std::move(bicim), parca_satir, sutun,
       bos_adi = std::move(bos_adi), korunan = korunanlar()](const is::Iptal& iptal) {
        const std::int64_t ilk_veri = o->baslik_var ? 1 : 0;
        if (parca_satir && *parca_satir != 0)
          return IsSonucu(
              disari::bol_satir(*o->dizin, klasor, ad, bicim, *parca_satir, ilk_veri, korunan, o->kendi(), iptal));
        if (!sutun) throw std::invalid_argument("bolme olcutu yok");
        return IsSonucu(
            disari::bol_sutun(*o->dizin, klasor, ad, bicim, *sutun, ilk_veri, bos_adi, korunan, o->kendi(), iptal));
      },
      false);
}

void Belge::aramayi_iptal_et() {
  if (arama_is_) arama_is_->iptal_et();
}

void Belge::ara(const QString& ifade, bool duyarli, bool ileri, std::int64_t kayit, std::int64_t sutun,
                bool gorunum_var) {
  if (kapatildi_) return;
  aramayi_iptal_et();
  const std::optional<std::int64_t> gorunum = gorunum_var ? alinan_gorunum_ : std::nullopt;
  // Replacing the running search closes its gate: its result never arrives.
  arama_is_ = std::make_unique<is::Is<std::optional<Hucre>>>(
      "arama",
      [o = o_, metin = ifade.toStdString(), duyarli, ileri, kayit, sutun, gorunum_var, gorunum](
          const is::Ilerleme&, const is::Iptal& iptal) {
        std::optional<Hucre> sonuc;
        const std::int64_t ilk_veri = o->baslik_var ? 1 : 0;
        try {
          const auto s = gorunum_var ? o->sorgu_al() : nullptr;
          const std::unique_ptr<sorgu::Imlec> imlec = s ? s->imlec() : nullptr;
          const arama::Arama a(o->dizin, metin, duyarli);
          auto iptal_mi = [&] {
            o->nabiz.nefes(*o->kapali);
            return iptal();
          };
          if (!imlec) {
            if (const auto m = a.ara(kayit, sutun, ileri, ilk_veri, iptal_mi))
              sonuc = Hucre{m->kayit - ilk_veri, m->sutun};
          } else if (const auto m =
                         sorgu::gorunumde_ara(a, *s, *imlec, gorunum, kayit, sutun, ileri, ilk_veri, iptal_mi)) {
            sonuc = Hucre{m->satir, m->sutun};
          }
        } catch (const std::system_error& e) {
          gunluk::get().warning("arama yapilamadi tur=%s", gunluk::tur_adi(e));
          sonuc.reset();
        } catch (const sorgu::SorguHatasi& e) {
          gunluk::get().warning("arama yapilamadi tur=%s", gunluk::tur_adi(e));
          sonuc.reset();
        }
        return sonuc;
      },
      kapi_,
      [this](is_sonucu::Sonuc<std::optional<Hucre>> sonuc) {
        // A cancelled search reports nothing. The search bar waits for the end signal: an
        // unexpected error, logged by the handler of thread errors, still ends the search.
        if (arama_is_->iptal_istendi()) return;
        const auto* hucre = std::get_if<std::optional<Hucre>>(&sonuc);
        emit arama_bitti(no_, hucre ? *hucre : std::nullopt);
      });
  arama_is_->beklenmeyeni_threade_birak();
  arama_is_->baslat();
}

}  // namespace orvantis::belge
