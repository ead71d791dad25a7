/*
 * Runs one open delimited file for the engine. The constructor builds the record index and reads
 * its first records to get the column count, the header and the column types. Every job goes
 * through calistir. It refuses jobs once kapat has been called, counts the job under sorgu_kilidi_
 * and publishes the job's kind and progress stage under ilerleme_kilidi_. It makes the query
 * object on first need, then dispatches to an is_ overload through std::visit. When the last job
 * ends after kapat, is_bitti_ closes the query object, its spill folder and the UTF-8 copy;
 * otherwise kapat does this at once.
 */
#include "orvantis/sistem/belge_oturumu.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "orvantis/cekirdek/arama.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/sorgu_arama.h"
#include "orvantis/sistem/sql.h"
#include "orvantis/yollar.h"

namespace orvantis::belge_oturumu {

namespace fs = std::filesystem;

namespace {

// Code points of UTF-8 text.
std::int64_t karakter_sayisi(const std::string& s) {
  // Counts every byte that is not a continuation byte (10xxxxxx), so each code point is counted
  // once: "çay" is 4 bytes and counts 3.
  return std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Removal errors are only logged, never thrown, so closing goes on past them; a copy that is
// already gone is not reported.
void kopya_sil(const fs::path& yol) {
  std::error_code e;
  fs::remove(yol, e);
  if (e && e != std::errc::no_such_file_or_directory)
    gunluk::get().warning("gecici kopya silinemedi errno=%s", e.value());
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
  // Reached only for a value outside the enumerators.
  return "dosya";
}

Asama Asama::basla(Kaynak kaynak, double bas, double son) {
  // A KENDI stage starts at the start of its band; a DUCKDB stage keeps yuzde at -1, because oku
  // takes DuckDB's figure instead.
  return {kaynak, bas, son, kaynak == Kaynak::KENDI ? bas : -1.0};
}

void Asama::ilerle(std::int64_t yapilan, std::int64_t toplam) {
  // A toplam of 0 counts as complete rather than dividing by zero. Example: band 50..100 with 3 of
  // 4 done gives 50 + 50 * 0.75 = 87.5.
  const double oran = toplam == 0 ? 1.0 : static_cast<double>(yapilan) / static_cast<double>(toplam);
  yuzde = bas + (son - bas) * oran;
}

double Asama::oku(double duckdb) const {
  if (kaynak == Kaynak::KENDI) return yuzde;
  if (duckdb < 0) return -1.0;
  // DuckDB's figure of 40 maps to 40 in band 0..100 and to 70 in band 50..100. A negative figure
  // (unknown) stays -1.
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
    case IsTuru::CSV:
    case IsTuru::EXCEL:
    case IsTuru::DONUSTURME:
    case IsTuru::BOLME:
      return "disari";
  }
  return "gorunum";
}

bool disari_mi(IsTuru tur) {
  return tur == IsTuru::CSV || tur == IsTuru::EXCEL || tur == IsTuru::DONUSTURME || tur == IsTuru::BOLME;
}

// The Istek alternatives and the IsTuru enumerators must keep the same order: index 3, CsvIstegi,
// maps to IsTuru::CSV. Reordering either one breaks this mapping.
IsTuru tur(const Istek& istek) {
  // The request's alternatives are in the order of the kinds.
  return static_cast<IsTuru>(istek.index());
}

BelgeOturumu::BelgeOturumu(const fs::path& yol, std::optional<std::string> kodlama, std::optional<char> ayrac,
                           bool baslik, std::optional<fs::path> gecici_kopya, std::optional<fs::path> asil_yol)
    : dizin_(std::make_shared<dizin::Dizin>(yol, dizin::BLOK, kodlama, ayrac)),
      zorla_kodlama_(std::move(kodlama)),
      zorla_ayrac_(ayrac),
      baslik_var_(baslik),
      gecici_kopya_(std::move(gecici_kopya)),
      asil_yol_(std::move(asil_yol)) {
  // The column count is the widest of the sampled records, and at least 1 even when the file has
  // no records.
  const std::vector<dizin::Satir> satirlar = dizin_->ilk_kayitlar(ORNEK_KAYIT);
  std::size_t en_cok = 1;
  for (const auto& s : satirlar) en_cok = std::max(en_cok, s.size());
  sutun_sayisi_ = static_cast<std::int64_t>(en_cok);
  // The header is taken from the first record only when baslik is set and at least one record was
  // read. ilk then skips that record for typing and for the sample.
  if (baslik && !satirlar.empty()) basliklar_ = satirlar[0];
  const std::size_t ilk = baslik && !satirlar.empty() ? 1 : 0;
  // Views into the sample, one buffer for every column: a file may have 100,000 of them.
  std::vector<std::optional<std::string_view>> degerler(satirlar.size() - ilk);
  sutun_turleri_.reserve(en_cok);
  // For each column, the same buffer is refilled with that column's field, or nullopt where a
  // record is shorter, and then classified. For record widths 3, 2, 3, column 2 gets value,
  // nullopt, value. The views point into satirlar, which outlives the loop.
  for (std::size_t i = 0; i < en_cok; ++i) {
    for (std::size_t r = ilk; r < satirlar.size(); ++r)
      degerler[r - ilk] = i < satirlar[r].size() ? std::optional<std::string_view>(satirlar[r][i]) : std::nullopt;
    sutun_turleri_.emplace_back(turler::sutun_turu(std::span<const std::optional<std::string_view>>(degerler)));
  }
  // Keeps at most ORNEK_SATIR data rows, header excluded.
  for (std::size_t r = ilk; r < satirlar.size() && ornek_.size() < ORNEK_SATIR; ++r) ornek_.push_back(satirlar[r]);
}

// kapat returns at once when it has already run, so an explicit earlier call is harmless.
BelgeOturumu::~BelgeOturumu() { kapat(); }

std::vector<std::string> BelgeOturumu::korunanlar() const {
  std::vector<std::string> k;
  // Empty paths are left out, so an empty path never blocks an export target.
  if (!dizin_->yol().empty()) k.push_back(dizin_->yol());
  if (asil_yol_ && !asil_yol_->empty()) k.push_back(disari::yol_metni(*asil_yol_));
  return k;
}

std::vector<double> BelgeOturumu::sutun_genislikleri() const {
  std::vector<double> g;
  for (std::int64_t i = 0; i < sutun_sayisi_; ++i) {
    std::int64_t l = 8;
    for (const auto& satir : ornek_)
      if (static_cast<std::int64_t>(satir.size()) > i)
        l = std::max(l, karakter_sayisi(satir[static_cast<std::size_t>(i)]));
    // The longest field in code points, at least 8, plus 2, capped at 60. A longest field of 20
    // gives 22, one of 100 gives 60, and a column no sample row reaches gives 10.
    g.push_back(static_cast<double>(std::min<std::int64_t>(l + 2, 60)));
  }
  return g;
}

DizinSonu BelgeOturumu::dizini_olustur(const Ilerleme& ilerleme, const Iptal& iptal) {
  // Only std::system_error and KaynakDegisti are turned into a result; any other exception passes
  // to the caller.
  try {
    if (!dizin_->olustur(ilerleme, iptal)) return DizinSonu::IPTAL;
    gunluk::get().info("dizin bitti kayit=%d cok_satirli=%s", dizin_->kayit().value_or(0),
                       dizin_->cok_satirli() ? "True" : "False");
    return DizinSonu::TAMAM;
  } catch (const std::system_error& e) {
    gunluk::get().warning("dizin okunamadi errno=%s", e.code().value());
    return DizinSonu::OKUNAMADI;
  } catch (const dizin::KaynakDegisti&) {
    gunluk::get().warning("dizin durdu kaynak_degisti");
    return DizinSonu::KAYNAK_DEGISTI;
  }
}

// ---------------------------------------------------------------------------------------------
// The query object and the copies

std::shared_ptr<sorgu::Sorgu> BelgeOturumu::sorgu_al() const {
  std::lock_guard k(sorgu_kilidi_);
  // Hands out a shared copy, so a caller keeps the query object alive even if kapat resets sorgu_
  // meanwhile.
  return sorgu_;
}

std::optional<fs::path> BelgeOturumu::kopya_al() const {
  std::lock_guard k(sorgu_kilidi_);
  return sorgu_kopyasi_;
}

std::optional<fs::path> BelgeOturumu::sorgu_kaynagi() const {
  // When a copy is needed but not made yet, this gives none rather than a path DuckDB cannot read.
  if (sorgu::kopya_gerekli(*dizin_)) return kopya_al();
  return disari::yol_yap(dizin_->yol());
}

// The UTF-8 query copy, made once, when DuckDB's CSV reader cannot read the file.
void BelgeOturumu::kopya_kur(const Iptal& iptal) {
  // The early return makes the copy only once, and not at all when the file can be read directly.
  if (!sorgu::kopya_gerekli(*dizin_) || kopya_al()) return;
  const fs::path yol = yollar::hazirla(yollar::gecici_klasoru()) / ("sorgu_" + platform::uuid_hex() + ".csv");
  // Copying fills the job's whole band from the program's own progress.
  asama(Asama::Kaynak::KENDI, 0, 100);
  // A cancelled copy throws here, before its path is published.
  if (!donustur::sorgu_kopyasi(*dizin_, yol, kendi(), iptal)) throw sorgu::SorguHatasi("iptal", "kopya");
  {
    // The path is published only after the copy is complete, so sorgu_kaynagi never names a
    // half-written file.
    std::lock_guard k(sorgu_kilidi_);
    sorgu_kopyasi_ = yol;
  }
  gunluk::get().info("sorgu kopyasi hazir kodlama=%s", dizin_->kodlama());
}

// The query object reads the records through the index, in any encoding, so views and
// statistics need no copy.
void BelgeOturumu::sorgu_kur() {
  fs::path tasma;
  {
    std::lock_guard k(sorgu_kilidi_);
    // The spill folder's name is chosen once and reused by every later sorgu_kur. Creating the
    // folder and building the query object happen outside the lock.
    if (!tasma_klasoru_) tasma_klasoru_ = yollar::gecici_klasoru() / ("duckdb_" + platform::uuid_hex());
    tasma = *tasma_klasoru_;
  }
  yollar::hazirla(tasma);
  auto s = std::make_shared<sorgu::Sorgu>(dizin_, baslik_var_, sutun_sayisi_, tasma);
  std::lock_guard k(sorgu_kilidi_);
  sorgu_ = std::move(s);
}

// Must be called with sorgu_kilidi_ held. Errors while removing the spill folder are ignored.
void BelgeOturumu::sorgu_kapat_kilitli() {
  if (sorgu_) sorgu_->kapat();
  // The database goes with its last holder; until then a statement it was interrupted in may
  // still write its spill files.
  sorgu_.reset();
  if (tasma_klasoru_) {
    std::error_code e;
    fs::remove_all(*tasma_klasoru_, e);
  }
}

void BelgeOturumu::kapat() {
  std::optional<fs::path> kopya;
  {
    std::lock_guard k(sorgu_kilidi_);
    if (kapatma_istendi_) return;
    kapatma_istendi_ = true;
    // Both flags are set under the lock, so no calistir after this point can count a new job.
    kapandi_.store(true, std::memory_order_release);
    // A job still running closes the query object itself as it ends.
    if (calisan_is_ == 0) {
      sorgu_kapat_kilitli();
      kopya = sorgu_kopyasi_;
    }
  }
  // The index and the temporary copy are closed or deleted at once, even while a job still runs.
  // Only the query object and its copy wait for that job.
  dizin_->kapat();
  if (gecici_kopya_) kopya_sil(*gecici_kopya_);
  // The copy is deleted after the lock is released.
  if (kopya) kopya_sil(*kopya);
}

// ---------------------------------------------------------------------------------------------
// Jobs

void BelgeOturumu::asama(Asama::Kaynak k, double bas, double son) {
  // The stage is replaced under the lock, so ilerleme never reads a half-written band.
  std::lock_guard kl(ilerleme_kilidi_);
  asama_ = Asama::basla(k, bas, son);
}

Ilerleme BelgeOturumu::kendi() {
  // The callback captures this, so it must not outlive the session.
  return [this](std::int64_t yapilan, std::int64_t toplam) {
    std::lock_guard kl(ilerleme_kilidi_);
    asama_.ilerle(yapilan, toplam);
  };
}

std::optional<IsTuru> BelgeOturumu::calisan() const {
  std::lock_guard kl(ilerleme_kilidi_);
  return calisan_;
}

double BelgeOturumu::ilerleme() const {
  std::optional<IsTuru> t;
  Asama a;
  {
    std::lock_guard kl(ilerleme_kilidi_);
    t = calisan_;
    // Kind and stage are copied under one lock, so they belong to the same job. The query object
    // is asked outside that lock.
    a = asama_;
  }
  // After kapat a late job may be closing the query object: its progress is not asked then.
  if (!t || kapandi()) return -1.0;
  if (a.kaynak == Asama::Kaynak::KENDI) return a.oku(-1.0);
  const auto s = sorgu_al();
  // Before the query object exists, a DUCKDB stage reads -1.
  if (!s) return a.oku(-1.0);
  // DuckDB tells nothing of a scan of its records through the index, which is most of a view
  // or statistics job: the scan's own count stands in until DuckDB's figure passes it. Other
  // jobs scan nothing, and the count a finished view left behind must not stand for them.
  const bool tarar = *t == IsTuru::GORUNUM || *t == IsTuru::ISTATISTIK;
  return a.oku(tarar ? std::max(s->ilerleme(), s->tarama_ilerlemesi()) : s->ilerleme());
}

void BelgeOturumu::is_bitti_() {
  {
    std::lock_guard kl(ilerleme_kilidi_);
    // The kind is cleared first, so ilerleme reports -1 from here on.
    calisan_.reset();
  }
  std::optional<fs::path> kopya;
  {
    std::lock_guard k(sorgu_kilidi_);
    --calisan_is_;
    // Only the last job to end after kapat closes the query object and deletes the copy.
    if (!kapatma_istendi_ || calisan_is_ != 0) return;
    sorgu_kapat_kilitli();
    kopya = sorgu_kopyasi_;
  }
  if (kopya) kopya_sil(*kopya);
}

IsSonucu BelgeOturumu::calistir(const Istek& istek, const Iptal& iptal) {
  const IsTuru t = tur(istek);
  // Views and statistics always run in DuckDB; exports of a view read its pages from there.
  bool duckdb_gerekli = t == IsTuru::GORUNUM || t == IsTuru::ISTATISTIK;
  // Whole-file CSV and Excel exports read the index directly. Only scoped exports need DuckDB.
  // Conversions, splits and preparation use the program's own progress.
  if (const auto* c = std::get_if<CsvIstegi>(&istek)) duckdb_gerekli = c->kapsam != Kapsam::DOSYA;
  if (const auto* e = std::get_if<ExcelIstegi>(&istek)) duckdb_gerekli = e->kapsam != Kapsam::DOSYA;
  {
    std::lock_guard k(sorgu_kilidi_);
    // This refusal comes before the count is raised, so no is_bitti_ runs for a refused job.
    if (kapatma_istendi_) throw sorgu::SorguHatasi(sorgu::SorguHatasi::Kod::iptal, "kapali");
    ++calisan_is_;
  }
  {
    std::lock_guard kl(ilerleme_kilidi_);
    calisan_ = t;
    asama_ = Asama::basla(duckdb_gerekli ? Asama::Kaynak::DUCKDB : Asama::Kaynak::KENDI, 0, 100);
  }
  struct Cikis {
    BelgeOturumu& o;
    // Runs is_bitti_ on every exit, throws included, because the job has already been counted.
    // This also covers the logic_error just below.
    ~Cikis() { o.is_bitti_(); }
  } cikis{*this};
  if (!dizin_tamam()) throw std::logic_error("dizin bitmeden is yok");
  // Clears the scan count of an earlier view, so it cannot stand in for this job's progress.
  if (const auto s = sorgu_al()) s->tarama_sifirla();
  // The query object is made only once and then kept for later jobs.
  if (duckdb_gerekli && !sorgu_al()) sorgu_kur();
  return std::visit([&](const auto& r) { return is_(r, iptal); }, istek);
}

is_sonucu::Sonuc<Biten> BelgeOturumu::yap(const Istek& istek, const Iptal& iptal) {
  const IsTuru t = tur(istek);
  // Any error of calistir is caught by is_sonucu::calistir and mapped there.
  return is_sonucu::calistir(is_sonucu::belge_isi(is_adi(t)), [&] { return Biten{t, calistir(istek, iptal)}; });
}

IsSonucu BelgeOturumu::is_(const GorunumIstegi& r, const Iptal& iptal) {
  const auto s = sorgu_al();
  // Relies on calistir having made the query object for a view job.
  const std::int64_t satir = s->gorunum(r.kosullar, r.siralama, r.baglac, iptal);
  return GorunumSonucu{satir, s->gorunum_no()};
}

IsSonucu BelgeOturumu::is_(const IstatistikIstegi& r, const Iptal& iptal) {
  // sutun_turleri_ has one entry per sampled column, so -1 and sutun_sayisi_ are both out of
  // range.
  if (r.sutun < 0 || r.sutun >= static_cast<std::int64_t>(sutun_turleri_.size())) throw std::out_of_range("sutun disi");
  const auto s = sorgu_al();
  auto ist = s->istatistik(r.sutun, sutun_turleri_[static_cast<std::size_t>(r.sutun)], iptal);
  return IstatistikSonucu{r.sutun, std::move(ist)};
}

IsSonucu BelgeOturumu::is_(const HazirlikIstegi&, const Iptal& iptal) {
  kopya_kur(iptal);
  // Makes the copy if it is needed, then reports which file DuckDB reads.
  return HazirlikSonucu{sorgu_kaynagi()};
}

// The record source of a scope. View pages come through page cursors of the source's own,
// closed when the pages end, on a failure and with the source; the sorted view's buckets fill
// the first half of the job's progress.
std::unique_ptr<disari::Kaynak> BelgeOturumu::kaynak_kur(Kapsam kapsam, const Iptal& iptal) {
  const auto s = sorgu_al();
  std::unique_ptr<disari::Kaynak> k;
  if (kapsam == Kapsam::DOSYA) {
    k = disari::dosya_kaynagi(dizin_, ilk_veri());
  } else if (kapsam == Kapsam::GORUNUM) {
    // The file-order view and the sorted view differ in this flag. Only the sorted call also gets
    // a temporary folder, the cancel, a progress callback and a closure.
    k = disari::gorunum_kaynagi(dizin_, s.get(), ilk_veri(), false);
  } else {
    // The early return below keeps the closing 0..100 stage from overwriting this split. The
    // closure moves progress to the second half once the buckets are filled.
    asama(Asama::Kaynak::KENDI, 0, 50);
    return disari::gorunum_kaynagi(dizin_, s.get(), ilk_veri(), true, yollar::hazirla(yollar::gecici_klasoru()),
                                   iptal, kendi(), [this] { asama(Asama::Kaynak::KENDI, 50, 100); });
  }
  asama(Asama::Kaynak::KENDI, 0, 100);
  return k;
}

IsSonucu BelgeOturumu::is_(const CsvIstegi& r, const Iptal& iptal) {
  auto k = kaynak_kur(r.kapsam, iptal);
  return disari::csv_aktar(*k, r.hedef, r.bicim, korunanlar(), kendi(), iptal);
}

IsSonucu BelgeOturumu::is_(const ExcelIstegi& r, const Iptal& iptal) {
  auto k = kaynak_kur(r.kapsam, iptal);
  return disari::excel_aktar(*k, r.hedef, r.sayfa_adi, sutun_turleri_, korunanlar(), kendi(), iptal,
                             sutun_genislikleri());
}

IsSonucu BelgeOturumu::is_(const DonusturmeIstegi& r, const Iptal& iptal) {
  // A conversion always covers the whole file.
  auto k = kaynak_kur(Kapsam::DOSYA, iptal);
  return disari::csv_aktar(*k, r.hedef, r.bicim, korunanlar(), kendi(), iptal);
}

IsSonucu BelgeOturumu::is_(const BolmeIstegi& r, const Iptal& iptal) {
  // A parca_satir of 0 counts as not given and falls through to the column split. When neither is
  // given, invalid_argument is thrown.
  if (r.parca_satir && *r.parca_satir != 0)
    return disari::bol_satir(*dizin_, r.klasor, r.ad, r.bicim, *r.parca_satir, ilk_veri(), korunanlar(), kendi(),
                             iptal);
  if (!r.sutun) throw std::invalid_argument("bolme olcutu yok");
  return disari::bol_sutun(*dizin_, r.klasor, r.ad, r.bicim, *r.sutun, ilk_veri(), r.bos_adi, korunanlar(), kendi(),
                           iptal);
}

// ---------------------------------------------------------------------------------------------
// Reads, searches and SQL sessions

std::vector<std::int64_t> BelgeOturumu::sayfa(std::int64_t bas, std::int64_t n, std::optional<std::int64_t> gorunum) {
  const auto s = sorgu_al();
  // Gives empty without a query object, without a view number, or after closing. SorguHatasi is
  // logged, while other exceptions pass on.
  if (!s || !gorunum || kapandi()) return {};
  try {
    return s->sayfa(bas, n, nullptr, gorunum);
  } catch (const sorgu::SorguHatasi& e) {
    gunluk::get().warning("sayfa okunamadi tur=%s", e.tur);
    return {};
  }
}

std::optional<std::int64_t> BelgeOturumu::gorunum_konumu(std::int64_t kayit, std::optional<std::int64_t> gorunum) {
  const auto s = sorgu_al();
  if (!s || !gorunum || kapandi()) return std::nullopt;
  try {
    // The same guards as sayfa apply, but a SorguHatasi here yields none without logging.
    return s->konum(kayit, s->okuyucu(), gorunum);
  } catch (const sorgu::SorguHatasi&) {
    return std::nullopt;
  }
}

std::optional<Hucre> BelgeOturumu::ara(const AramaIstegi& r, const Iptal& iptal) {
  const std::int64_t ilk = ilk_veri();
  try {
    // With gorunum_var but no query object yet, imlec stays null and the search falls back to file
    // order.
    const auto s = r.gorunum_var ? sorgu_al() : nullptr;
    const std::unique_ptr<sorgu::Imlec> imlec = s ? s->imlec() : nullptr;
    const arama::Arama a(dizin_, r.ifade, r.duyarli);
    if (!imlec) {
      // In file order the row is record minus ilk_veri: with a header, a match on record 5 is row
      // 4.
      if (const auto m = a.ara(r.kayit, r.sutun, r.ileri, ilk, iptal)) return Hucre{m->kayit - ilk, m->sutun};
    } else if (const auto m = sorgu::gorunumde_ara(a, *s, *imlec, r.gorunum, r.kayit, r.sutun, r.ileri, ilk, iptal)) {
      return Hucre{m->satir, m->sutun};
    }
  } catch (const std::system_error& e) {
    gunluk::get().warning("arama yapilamadi tur=%s", gunluk::tur_adi(e));
  } catch (const sorgu::SorguHatasi& e) {
    gunluk::get().warning("arama yapilamadi tur=%s", gunluk::tur_adi(e));
  }
  return std::nullopt;
}

std::unique_ptr<sql::SqlOturumu> BelgeOturumu::sql_oturumu_ac(const fs::path& gecici_klasor,
                                                              std::optional<int> is_sayisi,
                                                              const std::string& bellek) const {
  std::vector<std::string> adlar = basliklar_;
  // The header comes from a record that is part of the column-count maximum, so this only pads.
  // Missing names are filled with empty strings up to at least 1 column.
  adlar.resize(static_cast<std::size_t>(std::max<std::int64_t>(1, sutun_sayisi_)));
  return std::make_unique<sql::SqlOturumu>(dizin_, baslik_var_, adlar, sutun_turleri_, gecici_klasor, sql::BosAdi{},
                                           is_sayisi, bellek);
}

}  // namespace orvantis::belge_oturumu
