// Vocabulary of the export engine (error type, job step, replaced-character counter) and output
// safety: same-file and free-space tests, temporary files replaced together at the end.
#include "orvantis/sistem/disari.h"

#include <unicode/uchar.h>

#include <array>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "orvantis/cekirdek/utf8.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;

namespace orvantis::disari {

namespace {

// Each thread has its own count, so jobs on different threads never mix their counts. On one
// thread the count keeps growing across jobs until sayaci_sifirla sets it back to 0.
thread_local std::int64_t degistirilen_sayisi = 0;

std::mutex yer_kilidi;
// An empty function means the real query in yer_denetle is used.
std::function<std::int64_t(const fs::path&)> yer_sorgusu;  // guarded by yer_kilidi

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vocabulary

namespace {
constexpr std::array<std::pair<YazimKipi, std::string_view>, 3> KIP_METINLERI{{
    {YazimKipi::ham, "ham"},
    {YazimKipi::kod, "kod"},
    {YazimKipi::coz, "coz"},
}};

// Linear search over a small table. A value missing from the table, such as an enum cast from an
// out-of-range integer, throws logic_error instead of returning some text.
template <class T, std::size_t N>
std::string_view metni(const std::array<std::pair<T, std::string_view>, N>& tablo, T deger) {
  for (const auto& [d, m] : tablo)
    if (d == deger) return m;
  throw std::logic_error("tanimsiz deger");
}
// The match is exact and case-sensitive: "HAM" gives none.
template <class T, std::size_t N>
std::optional<T> degeri(const std::array<std::pair<T, std::string_view>, N>& tablo, std::string_view metin) {
  for (const auto& [d, m] : tablo)
    if (m == metin) return d;
  return std::nullopt;
}
}  // namespace

std::string_view metin(HataKodu kod) { return hata::kod_metni(kod); }
// The export list is passed so the lookup is limited to the export codes.
std::optional<HataKodu> hata_kodu(std::string_view m) { return hata::kod_oku(m, HATA_KODLARI); }
std::string_view metin(YazimKipi kip) { return metni(KIP_METINLERI, kip); }
std::optional<YazimKipi> yazim_kipi(std::string_view m) { return degeri(KIP_METINLERI, m); }

// what() carries only the code's text; the detail stays in ayrinti_, kept apart from the message.
DisariHatasi::DisariHatasi(HataKodu kod, std::string ayrinti)
    : std::runtime_error(std::string(metin(kod))), kod_(kod), ayrinti_(std::move(ayrinti)) {}

// Cancel is tested first, so when it answers true the progress callback is not called for that
// step.
void adim(const Iptal& iptal, const Ilerleme& ilerleme, std::int64_t yapilan, std::int64_t toplam) {
  if (iptal && iptal()) throw DisariHatasi(HataKodu::iptal);
  if (ilerleme) ilerleme(yapilan, toplam);
}

void sayaci_sifirla() noexcept { degistirilen_sayisi = 0; }
std::int64_t sayac() noexcept { return degistirilen_sayisi; }
void sayaca_ekle(std::int64_t n) noexcept { degistirilen_sayisi += n; }

// ---------------------------------------------------------------------------------------------
// Same-file test

fs::path yol_yap(std::string_view utf8) {
  // Going through char8_t makes the bytes read as UTF-8, not as the system's narrow encoding.
  return fs::path(std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string yol_metni(const fs::path& yol) {
  // u8string gives UTF-8 on every system, the inverse of yol_yap.
  std::u8string s = yol.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string kucuk_yol(std::string_view yol) {
  std::string o;
  o.reserve(yol.size());
  std::size_t i = 0;
  while (i < yol.size()) {
    // sonraki reads one character at i and moves i past it; the loop relies on that to end.
    char32_t c = utf8::sonraki(yol, i);
    // Slashes become backslashes, so "D:/Rapor/ABC.csv" and "d:\rapor\abc.csv" both become
    // "d:\rapor\abc.csv".
    if (c == U'/') c = U'\\';
    // ICU's simple lower-case mapping is the same for every locale: I becomes i, never ı.
    utf8::ekle(o, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return o;
}

bool ayni_yol(const std::string& a, const std::string& b) {
  fs::path pa = yol_yap(a), pb = yol_yap(b);
  std::error_code e1, e2;
  // An error in exists counts as missing and falls through to the text comparison.
  if (fs::exists(pa, e1) && fs::exists(pb, e2)) return platform::ayni_dosya(pa, pb);
  auto bicim = [](const fs::path& p) {
    std::error_code e;
    fs::path m = fs::absolute(p, e);
    // If absolute fails, the path as given is compared.
    if (e) m = p;
    return kucuk_yol(yol_metni(m.lexically_normal()));
  };
  // For example, a missing "out/../VERI.csv" and "veri.csv" in the current folder normalize to the
  // same lower-case text and count as one file.
  return bicim(pa) == bicim(pb);
}

void hedef_denetle(const std::vector<std::string>& hedefler, const std::vector<std::string>& korunanlar) {
  for (const auto& hedef : hedefler) {
    for (const auto& korunan : korunanlar) {
      // Only the target's file name, not its folder, goes into the detail.
      if (korunan.empty()) continue;
      if (ayni_yol(hedef, korunan)) throw DisariHatasi(HataKodu::kaynak_hedef, yol_metni(yol_yap(hedef).filename()));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Free space

void bos_yer_sorgusunu_sabitle(std::function<std::int64_t(const fs::path&)> sorgu) {
  std::lock_guard<std::mutex> k(yer_kilidi);
  yer_sorgusu = std::move(sorgu);
}

void yer_denetle(const fs::path& klasor, std::int64_t gereken) {
  std::function<std::int64_t(const fs::path&)> sorgu;
  {
    std::lock_guard<std::mutex> k(yer_kilidi);
    // The query is copied under the lock and run outside it. A slow query therefore never blocks a
    // replacement, and a replacement does not affect a call already running.
    sorgu = yer_sorgusu;
  }
  std::int64_t bos;
  if (sorgu) {
    bos = sorgu(klasor);
  } else {
    // fs::space of MinGW's library answers for the nearest existing parent of a missing folder.
    std::error_code e;
    const auto tur = fs::status(klasor, e).type();
    // Status errors other than not_found leave tur unchecked and reach fs::space, which throws
    // with its own errno.
    if (tur == fs::file_type::not_found)
      throw fs::filesystem_error("space", klasor, std::make_error_code(std::errc::no_such_file_or_directory));
    if (!e && tur != fs::file_type::directory)
      throw fs::filesystem_error("space", klasor, std::make_error_code(std::errc::not_a_directory));
    auto bilgi = fs::space(klasor);  // throws filesystem_error (a system_error) with the errno
    // Clamped so a huge unsigned value cannot wrap to a negative count.
    bos = static_cast<std::int64_t>(std::min<std::uintmax_t>(bilgi.available, INT64_MAX));
  }
  // Comparing bos with gereken before subtracting avoids forming the sum gereken + YER_PAYI. For
  // example, 100 MiB free and 40 MiB needed leaves 60 MiB, below the 64 MiB reserve, so the job is
  // refused.
  if (bos < gereken || bos - gereken < YER_PAYI) throw DisariHatasi(HataKodu::yer);
}

// ---------------------------------------------------------------------------------------------
// Temporary files

std::string gecici_ad(const std::string& hedef) {
  fs::path p = yol_yap(hedef);
  // For example, "rapor.csv" gets ".rapor.csv.<8 hex>.yaziliyor" in the target's own folder; the
  // uuid part keeps two jobs on one target apart.
  std::string ad = "." + yol_metni(p.filename()) + "." + platform::uuid_hex().substr(0, 8) + ".yaziliyor";
  return yol_metni(p.parent_path() / yol_yap(ad));
}

GeciciDosyalar::~GeciciDosyalar() {
  // Temporary files are deleted unless tamamla or birak already ran.
  if (!tamam_) birak();
}

std::string GeciciDosyalar::yol(const std::string& hedef) {
  // Only records the pair; no file is created here.
  esler_.push_back({gecici_ad(hedef), hedef});
  return esler_.back().gecici;
}

std::vector<std::string> GeciciDosyalar::tamamla() {
  std::vector<std::string> hedefler;
  hedefler.reserve(esler_.size());
  for (const auto& es : esler_) {
    fs::path g = yol_yap(es.gecici);
    // Data is sent to disk before the temporary file replaces the target. If one pair throws,
    // tamam_ stays false and the destructor deletes the temporary files left; targets already
    // replaced stay replaced.
    platform::diske_yaz(g);
    platform::yerine_koy(g, yol_yap(es.hedef));
    hedefler.push_back(es.hedef);
  }
  tamam_ = true;
  return hedefler;
}

bool GeciciDosyalar::birak() noexcept {
  bool hepsi = true;
  // Every file is tried even after a failure; the result is false if any removal failed.
  for (const auto& es : esler_) {
    std::error_code e;
    fs::remove(yol_yap(es.gecici), e);  // a missing file is no error
    if (e) {
      hepsi = false;
      gunluk::get().warning("gecici dosya silinemedi errno=%s", e.value());
    }
  }
  tamam_ = true;
  return hepsi;
}

// ---------------------------------------------------------------------------------------------
// Output file

CikisDosyasi::CikisDosyasi(const fs::path& yol, Kip kip, std::size_t toplama) : f_(yol, kip), toplama_(toplama) {}

CikisDosyasi::~CikisDosyasi() {
  // A file already closed by kapat has nothing left to flush.
  if (!f_.acik()) return;
  try {
    bosalt();
  } catch (...) {
    // A destructor reports nothing; whoever needs the outcome calls kapat().
  }
}

void CikisDosyasi::yazildi(std::int64_t n) {
  gonderilmemis_ += n;
  // Bytes are counted since the last push to disk; once GERI_YAZMA is reached, the file is pushed
  // and the count starts again.
  if (gonderilmemis_ < GERI_YAZMA) return;
  f_.diske_gonder();
  gonderilmemis_ = 0;
}

void CikisDosyasi::bosalt() {
  if (tampon_.empty()) return;
  f_.yaz(tampon_);
  yazildi(static_cast<std::int64_t>(tampon_.size()));
  tampon_.clear();
}

void CikisDosyasi::yaz(std::string_view baytlar) {
  if (!f_.acik()) throw std::system_error(EBADF, std::generic_category(), "write");
  // For example, with toplama_ 8 and 5 bytes buffered, writing 4 bytes flushes the 5 and buffers
  // the 4, while writing 10 bytes flushes the 5 and sends the 10 straight through. Flushing first
  // keeps the bytes in order.
  if (tampon_.size() + baytlar.size() <= toplama_) {
    tampon_.append(baytlar);
    return;
  }
  bosalt();
  if (baytlar.size() >= toplama_) {
    f_.yaz(baytlar);
    yazildi(static_cast<std::int64_t>(baytlar.size()));
  } else {
    tampon_.append(baytlar);
  }
}

std::int64_t CikisDosyasi::kopyala(platform::OkumaDosyasi& kaynak, std::int64_t konum, std::int64_t n) {
  if (!f_.acik()) throw std::system_error(EBADF, std::generic_category(), "write");
  // The buffer is flushed first so the copied bytes land after everything written before them.
  bosalt();
  const std::int64_t kopyalanan = platform::kopyala(kaynak, konum, f_, n);
  yazildi(kopyalanan);
  return kopyalanan;
}

void CikisDosyasi::kapat() {
  if (!f_.acik()) return;
  try {
    bosalt();
  } catch (...) {
    // On a flush failure the file is still closed, the close's own error is dropped, and the write
    // error is rethrown. On success, close errors propagate.
    try {
      f_.kapat();
    } catch (...) {
      // The write's error is the one to report.
    }
    throw;
  }
  f_.kapat();
}

}  // namespace orvantis::disari
