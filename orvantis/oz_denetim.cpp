/*
 * Runs the self-check inside one folder: writes a sample CSV, opens it as a document session, runs
 * the engine steps in a fixed order, and writes the JSON report plus an exit code. Each step goes
 * through `adim`, which records it in the shared `Rapor` and contains its errors. `Calisma`
 * carries the state the steps share. The index step comes first because the column types come from
 * the index's first records, and the sort, SQL and Excel steps use those types. The session is
 * closed on both the normal path and the error path.
 */
#include "orvantis/oz_denetim.h"

#include <duckdb.h>
#include <minizip/unzip.h>
#ifdef _WIN32
#include <minizip/iowin32.h>
#endif

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <system_error>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/cekirdek/xlsx.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/belge_oturumu.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/duckdb_arac.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"
#include "orvantis/urun.h"

namespace orvantis::oz_denetim {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- report

void Rapor::koy(const std::string& anahtar, Deger deger) {
  // Linear search: setting an existing key replaces its value in place. Setting "a", then "b",
  // then "a" again leaves the order a, b, with the second value of "a".
  for (auto& [a, d] : uyeler_) {
    if (a == anahtar) {
      d = std::move(deger);
      return;
    }
  }
  uyeler_.emplace_back(anahtar, std::move(deger));
}

// The pointer points into `uyeler_`, so a later `koy` that appends can invalidate it.
const Deger* Rapor::bul(const std::string& anahtar) const {
  for (const auto& [a, d] : uyeler_)
    if (a == anahtar) return &d;
  return nullptr;
}

// Only top-level map values are checked. A map without "tamam" is ignored, a non-boolean "tamam"
// counts as a failure, and an empty report gives true.
bool Rapor::tamam_mi() const {
  for (const auto& [a, d] : uyeler_) {
    const auto* kayit = std::get_if<Harita>(&d.v);
    if (kayit == nullptr) continue;
    for (const auto& [ka, kd] : *kayit) {
      if (ka == "tamam") {
        const bool* b = std::get_if<bool>(&kd.v);
        if (b == nullptr || !*b) return false;
      }
    }
  }
  return true;
}

namespace {

void json_metin(std::string& o, const std::string& s) { metin_bicimi::json_dizgisi_ekle(o, s); }

constexpr const char* SATIR_SONU = "\r\n";

// `girinti` is the current level and `ic` is one space deeper. For {"a": ["x"]} at level 0 the
// output is `{`, CR LF, ` "a": [`, CR LF, `  "x"`, CR LF, ` ]`, CR LF, `}`. An empty list or map
// stays on one line.
void deger_yaz(std::string& o, const Deger& d, int girinti) {
  const std::string ic(static_cast<std::size_t>(girinti + 1), ' ');
  const std::string dis(static_cast<std::size_t>(girinti), ' ');
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          o += v ? "true" : "false";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          o += std::to_string(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          json_metin(o, v);
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
          if (v.empty()) {
            o += "[]";
            return;
          }
          o += "[";
          for (std::size_t i = 0; i < v.size(); ++i) {
            o += SATIR_SONU;
            o += ic;
            json_metin(o, v[i]);
            if (i + 1 < v.size()) o += ',';
          }
          o += SATIR_SONU;
          o += dis;
          o += "]";
        } else {
          if (v.empty()) {
            o += "{}";
            return;
          }
          o += "{";
          for (std::size_t i = 0; i < v.size(); ++i) {
            o += SATIR_SONU;
            o += ic;
            json_metin(o, v[i].first);
            o += ": ";
            deger_yaz(o, v[i].second, girinti + 1);
            if (i + 1 < v.size()) o += ',';
          }
          o += SATIR_SONU;
          o += dis;
          o += "}";
        }
      },
      d.v);
}

}  // namespace

std::string rapor_metni(const Rapor& rapor) {
  std::string o;
  // Wraps the members in a `Deger` so the top level is written as one map.
  deger_yaz(o, Deger{rapor.uyeler()}, 0);
  return o;
}

// ---------------------------------------------------------------- steps

void adim(Rapor& sonuc, const std::string& ad, const std::function<bool()>& islev) {
  using saat = std::chrono::steady_clock;
  const auto bas = saat::now();
  try {
    const bool tamam = islev();
    // The time covers only a step that returned. It is rounded to whole milliseconds when stored.
    const double ms = std::chrono::duration<double, std::milli>(saat::now() - bas).count();
    sonuc.koy(ad, Deger{Harita{{"tamam", Deger{tamam}}, {"ms", Deger{static_cast<std::int64_t>(std::nearbyint(ms))}}}});
  } catch (...) {
    // A failed step records "hata" and no "ms". Only the type name is stored, never the message.
    const std::string tur = hata_turu(std::current_exception());
    sonuc.koy(ad, Deger{Harita{{"tamam", Deger{false}}, {"hata", Deger{tur}}}});
    gunluk::get().error("oz denetim adim=%s tur=%s", ad, tur);
  }
}

// ---------------------------------------------------------------- sample file

namespace {

// Both tables are indexed by i % 5, so each name always comes with the same city. İzmir falls on i
// % 5 == 0, which gives 400 of the 2000 rows, the count the filter in `sirala` expects. The quoted
// nickname forces that field to be quoted.
const char* const ADLAR[] = {"Nurşen Çakıroğlu", "Göktuğ Işıldar", "Selçuk \"Hoca\" Ünaldı", "İlkay Büyükdağ",
                             "Özgür Taşçıoğlu"};
const char* const SEHIRLER[] = {"İzmir", "Iğdır", "Şanlıurfa", "Çorum", "Muğla"};

// One field under minimal quoting: quoted only when it holds the delimiter, a quote, CR or LF.
void alan_yaz(std::string& o, std::string_view alan) {
  // For example, a;"b is written as "a;""b". An empty field writes nothing.
  if (alan.find_first_of(";\"\r\n") == std::string_view::npos) {
    o += alan;
    return;
  }
  o += '"';
  for (char c : alan) {
    if (c == '"') o += '"';
    o += c;
  }
  o += '"';
}

void satir_yaz(std::string& o, std::initializer_list<std::string_view> alanlar) {
  bool ilk = true;
  for (auto a : alanlar) {
    // Fields are joined by ';', and every row, the last included, ends in CR LF.
    if (!ilk) o += ';';
    ilk = false;
    alan_yaz(o, a);
  }
  o += "\r\n";
}

}  // namespace

std::string ornek_metni() {
  std::string o;
  // Only a capacity hint; the text grows past it if needed.
  o.reserve(96 * 1024);
  satir_yaz(o, {"no", "ad", "şehir", "tutar", "not"});
  for (int i = 1; i <= SATIR; ++i) {
    // The two-line note (quoted CR LF) is checked first, so row 1261, which is 97·13, gets it
    // rather than the other note. These rows make the index report multi-line records.
    std::string_view not_;
    if (i % 97 == 0)
      not_ = "iki\r\nsatırlı";
    else if (i % 13 == 0)
      not_ = "€ ve ğüşıöç";
    const int kurus = i % 100;
    // The amount uses a decimal comma with two-digit cents. Row 5 gives 185 and "05", so "185,05";
    // row 123 gives 4551 and "23", so "4551,23".
    std::string tutar = std::to_string((i * 37) % 10000) + "," + (kurus < 10 ? "0" : "") + std::to_string(kurus);
    satir_yaz(o, {std::to_string(i), ADLAR[i % 5], SEHIRLER[i % 5], tutar, not_});
  }
  return o;
}

void ornek(const fs::path& yol) {
  const std::string metin = ornek_metni();
  // Binary mode keeps CR LF bytes from being translated. errno may be 0 after a failed close, so
  // EIO stands in.
  std::ofstream f(yol, std::ios::binary | std::ios::trunc);
  if (!f) throw std::system_error(errno, std::generic_category(), "ornek");
  f.write(metin.data(), static_cast<std::streamsize>(metin.size()));
  f.close();
  if (!f) throw std::system_error(errno ? errno : EIO, std::generic_category(), "ornek");
}

// ---------------------------------------------------------------- package

namespace {

// `make_preferred` turns the separators into the platform's own before the path becomes text.
std::string sistem_yolu(fs::path p) { return disari::yol_metni(p.make_preferred()); }

// Qt's paths are UTF-16; a narrow string would be read in the ANSI code page on Windows.
fs::path qt_yolu(const QString& yol) { return fs::path(yol.toStdU16String()); }

// ASCII-only lowercasing; bytes of multibyte UTF-8 characters pass through unchanged.
std::string kucuk(std::string s) {
  for (auto& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// What two names of one folder have in common: its real path, in the system's form; on Windows
// also without letter case.
std::string klasor_anahtari(const fs::path& klasor) {
  std::error_code e;
  // `canonical` fails for a path that cannot be resolved. The fallback only removes "." and ".."
  // textually, without following links.
  fs::path gercek = fs::canonical(klasor, e);
  if (e) gercek = klasor.lexically_normal();
  std::string s = sistem_yolu(gercek);
#ifdef _WIN32
  s = kucuk(std::move(s));
#endif
  return s;
}

// "*" matches any run of characters within one name; names compare ignoring case.
bool kalip_uyar(std::string_view kalip, std::string_view ad) {
  // Recursive match where '*' tries every split. With "libqxcb*.so" and "libqxcb.so", the star
  // matches the empty run. Case is not folded here; `aday_tutar` lowercases both sides first.
  if (kalip.empty()) return ad.empty();
  if (kalip[0] == '*') {
    for (std::size_t i = 0; i <= ad.size(); ++i)
      if (kalip_uyar(kalip.substr(1), ad.substr(i))) return true;
    return false;
  }
  return !ad.empty() && kalip[0] == ad[0] && kalip_uyar(kalip.substr(1), ad.substr(1));
}

// True when folder `aday` holds a file `alt`/<name matching `kalip`>.
bool aday_tutar(const fs::path& aday, const std::string& alt, const std::string& kalip) {
  std::error_code e;
  const fs::path klasor = aday / alt;
  // Error codes turn an unreadable or missing folder into false rather than an exception. The loop
  // stops at the first iteration error.
  if (!fs::is_directory(klasor, e)) return false;
  const std::string k = kucuk(kalip);
  for (fs::directory_iterator it(klasor, e), son; !e && it != son; it.increment(e)) {
    std::error_code e2;
    // Subfolders are skipped, so only files can satisfy the pattern.
    if (!it->is_directory(e2) && kalip_uyar(k, kucuk(disari::yol_metni(it->path().filename())))) return true;
  }
  return false;
}

// `ad` is the name reported as "qt:<ad>", `alt` is the subfolder of a candidate, and any one of
// `kaliplar` is enough.
struct QtParcasi {
  const char* ad;
  const char* alt;
  std::vector<const char*> kaliplar;
};

// Built once per process; Windows looks for DLL names, other systems for shared-object names.
const std::vector<QtParcasi>& qt_parcalari() {
#ifdef _WIN32
  static const std::vector<QtParcasi> p = {{"platform", "platforms", {"qwindows*.dll"}},
                                           {"stil", "styles", {"*.dll"}},
                                           {"svg_simge", "iconengines", {"qsvgicon*.dll"}}};
#else
  static const std::vector<QtParcasi> p = {{"platform", "platforms", {"libqxcb*.so", "libqoffscreen*.so"}},
                                           {"stil", "styles", {"*.so"}},
                                           {"svg_simge", "iconengines", {"libqsvgicon*.so"}}};
#endif
  return p;
}

}  // namespace

PaketOrtami PaketOrtami::varsayilan() {
  PaketOrtami o;
  std::error_code e;
  // The canonical program folder if it resolves, else the folder exactly as reported.
  o.paket_klasoru = fs::canonical(platform::program_klasoru(), e);
  if (e) o.paket_klasoru = platform::program_klasoru();
  // Candidate order is the toolkit's plug-in path, then its library paths, then qt-plugins beside
  // the program. The same folder may appear twice; `paket` removes duplicates when listing.
  o.eklenti_adaylari.push_back(qt_yolu(QLibraryInfo::path(QLibraryInfo::PluginsPath)));
  for (const auto& y : QCoreApplication::libraryPaths()) o.eklenti_adaylari.push_back(qt_yolu(y));
  o.eklenti_adaylari.push_back(platform::program_klasoru() / "qt-plugins");
  o.ceviri_dosyasi = qt_yolu(QLibraryInfo::path(QLibraryInfo::TranslationsPath)) / "qtbase_tr.qm";
  o.gomulu_fusion = QStyleFactory::keys().contains(QStringLiteral("Fusion"), Qt::CaseInsensitive);
  return o;
}

namespace {
// The same lookup as the export engine's writer: "utf-8-sig" is UTF-8 with a byte-order mark.
bool paket_kodlamayi_bilir(const std::string& kodlama) {
  return kodlama == "utf-8-sig" || dizin::bilinen_kodlama(kodlama);
}
}  // namespace

// Missing items are collected as text: a data path, "kodlama:<name>", "qt:<part>" or
// "qt:qtbase_tr.qm". All of them go into "paket_eksik", and the step passes only when the list is
// empty.
bool paket(Rapor& sonuc, const PaketOrtami& ortam) {
  std::vector<std::string> eksik;
  const fs::path dosyalar[] = {
      fs::path("diller") / "tr.json", fs::path("diller") / "en.json", fs::path("yardim") / "en" / "baslarken.md",
      fs::path("arayuz") / "tessarwind_tema" / "simgeler", fs::path("arayuz") / "urun_simgesi.svg"};
  for (const auto& d : dosyalar) {
    std::error_code e;
    // With an error code, a check that fails counts as a missing file.
    if (!fs::exists(ortam.paket_klasoru / d, e)) eksik.push_back(sistem_yolu(d));
  }
  for (const char* k : {"utf-8-sig", "utf-8", "cp1254", "cp1252"})
    if (!paket_kodlamayi_bilir(k)) eksik.push_back(std::string("kodlama:") + k);

  // Each folder once, as first named: the toolkit's plug-in path is also among its library paths,
  // and the same folder may come with other separators, "." and ".." parts or letter case.
  std::vector<std::string> var_olanlar;
  std::vector<std::string> gorulen;
  for (const auto& a : ortam.eklenti_adaylari) {
    std::error_code e;
    if (a.empty() || !fs::is_directory(a, e)) continue;
    // Two spellings of one folder give the same key. The first spelling is kept for the report.
    std::string anahtar = klasor_anahtari(a);
    if (std::find(gorulen.begin(), gorulen.end(), anahtar) != gorulen.end()) continue;
    gorulen.push_back(std::move(anahtar));
    var_olanlar.push_back(sistem_yolu(a));
  }
  sonuc.koy("qt_eklenti_yollari", Deger{var_olanlar});

  for (const auto& parca : qt_parcalari()) {
    bool bulundu = false;
    bool stil_klasoru_var = false;
    // Every candidate is searched, duplicates included. A part counts as found if any candidate's
    // subfolder holds a file matching any of its patterns.
    for (const auto& a : ortam.eklenti_adaylari) {
      if (a.empty()) continue;
      std::error_code e;
      if (fs::is_directory(a / parca.alt, e)) stil_klasoru_var = true;
      for (const char* k : parca.kaliplar) bulundu = bulundu || aday_tutar(a, parca.alt, k);
    }
#ifndef _WIN32
    // Debian's toolkit ships no style plug-ins: Fusion is built in.
    if (std::string_view(parca.ad) == "stil" && !stil_klasoru_var) bulundu = ortam.gomulu_fusion;
#else
    (void)stil_klasoru_var;
#endif
    // On non-Windows systems a style part with no styles folder anywhere is judged by built-in
    // Fusion alone.
    if (!bulundu) eksik.push_back(std::string("qt:") + parca.ad);
  }
  std::error_code e;
  if (!fs::exists(ortam.ceviri_dosyasi, e)) eksik.emplace_back("qt:qtbase_tr.qm");

  const bool tamam = eksik.empty();
  sonuc.koy("paket_eksik", Deger{std::move(eksik)});
  return tamam;
}

// ---------------------------------------------------------------- engine steps

namespace {

// `ornek` holds the first index records, with the header as record 0. `tur` has one type per
// header column, and `s` is the report every step writes to.
struct Calisma {
  fs::path klasor;
  fs::path kaynak;
  fs::path gecici;
  // The sample file opened as the program opens a document.
  std::unique_ptr<belge_oturumu::BelgeOturumu> oturum;
  std::shared_ptr<dizin::Dizin> d;
  std::vector<dizin::Satir> ornek;
  std::vector<turler::Tur> tur;
  Rapor s;
};

bool dizin_adimi(Calisma& c) {
  if (c.oturum->dizini_olustur() != belge_oturumu::DizinSonu::TAMAM) return false;
  // One header record plus SATIR data rows, so 2001. Multi-line must be true because of the rows
  // with CR LF notes.
  if (c.d->kayit() != SATIR + 1) return false;
  return c.d->cok_satirli();
}

bool sirala(Calisma& c) {
  // The engine version is recorded before anything can fail, so it appears even when the step
  // fails.
  c.s.koy("duckdb", Deger{std::string(duckdb_library_version())});
  auto gorunum = [&](belge_oturumu::GorunumIstegi istek) {
    return std::get<belge_oturumu::GorunumSonucu>(c.oturum->calistir(istek));
  };
  // The check below expects non-increasing amounts, so this sort on column 3 must be descending.
  // Only the first 50 sorted rows are read back.
  const auto sirali = gorunum({{}, sorgu::Siralama{3, false, c.tur.at(3)}});
  const std::int64_t n = sirali.satir;
  const std::vector<std::int64_t> sira = c.oturum->sayfa(0, n, sirali.gorunum_no);
  std::vector<double> tutarlar;
  for (std::size_t i = 0; i < sira.size() && i < 50; ++i) {
    const auto satir = c.d->satirlar(sira[i], 1);
    const auto deger = turler::sayi(satir.at(0).at(3), c.tur.at(3));
    // The throw makes `adim` record the step as failed with this error's type.
    if (!deger) throw std::invalid_argument("tutar sayi degil");
    tutarlar.push_back(*deger);
  }
  // A filter on the city column. With the pairing above, 2000 / 5 = 400 rows must match.
  const std::int64_t tek = gorunum({{sorgu::Kosul{2, sorgu::Islem::esit, "İzmir", c.tur.at(2)}}}).satir;
  if (n != SATIR) return false;
  if (!std::is_sorted(tutarlar.begin(), tutarlar.end(), std::greater<>())) return false;
  return tek == SATIR / 5;
}

// Whether opening the cursor or the query fails, the cursor and session are closed first and the
// error is thrown after, so none stays open.
bool sql_adimi(Calisma& c) {
  const auto acilan = c.oturum->sql_oturumu_ac(c.gecici);
  sql::SqlOturumu& oturum = *acilan;
  sql::Imlec imlec;
  try {
    imlec = oturum.imlec();
  } catch (...) {
    oturum.kapat();
    throw;
  }
  bool tamam = false;
  std::exception_ptr hata;
  {
    // The inner block ends the result's lifetime before the cursor is closed.
    duckdb_arac::Sonuc r;
    if (duckdb_query(imlec.baglanti(), "SELECT \"şehir\", count(*) AS n FROM veri GROUP BY 1 ORDER BY 1",
                     r.yaz()) == DuckDBSuccess) {
      const idx_t satir = duckdb_row_count(r.get());
      std::int64_t toplam = 0;
      // Column 1 is the per-city count. Five cities must sum to SATIR.
      for (idx_t i = 0; i < satir; ++i) toplam += duckdb_value_int64(r.get(), 1, i);
      tamam = satir == 5 && toplam == SATIR;
    } else {
      hata = std::make_exception_ptr(sql::SqlHatasi("sorgu", "", "Error"));
    }
  }
  imlec.kapat();
  oturum.kapat();
  if (hata) std::rethrow_exception(hata);
  return tamam;
}

// Reads every member of the archive against its stored CRC-32; true when all match and the
// worksheet is among them.
bool arsiv_saglam(const fs::path& yol) {
#ifdef _WIN32
  // Wide-character file calls: the folder may have any name.
  zlib_filefunc64_def islevler;
  fill_win32_filefunc64W(&islevler);
  unzFile z = unzOpen2_64(yol.c_str(), &islevler);
#else
  unzFile z = unzOpen64(yol.c_str());
#endif
  // An archive that cannot be opened is an error, not a false result.
  if (z == nullptr) throw std::runtime_error("zip");
  bool sayfa_var = false;
  bool saglam = true;
  // The data read is discarded. It is read through to the end so that closing the member checks
  // its CRC.
  std::vector<char> tampon(65536);
  for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
    char ad[512];
    unz_file_info64 bilgi;
    if (unzGetCurrentFileInfo64(z, &bilgi, ad, sizeof ad, nullptr, 0, nullptr, 0) != UNZ_OK) {
      saglam = false;
      break;
    }
    if (std::string_view(ad) == "xl/worksheets/sheet1.xml") sayfa_var = true;
    if (unzOpenCurrentFile(z) != UNZ_OK) {
      saglam = false;
      break;
    }
    int okunan;
    // A return of 0 means the member is fully read; a negative value is a read error.
    while ((okunan = unzReadCurrentFile(z, tampon.data(), static_cast<unsigned>(tampon.size()))) > 0) {
    }
    if (okunan < 0) saglam = false;
    if (unzCloseCurrentFile(z) != UNZ_OK) saglam = false;  // UNZ_CRCERROR on a bad member
    if (!saglam) break;
  }
  unzClose(z);
  // A clean archive still fails without the first worksheet.
  return saglam && sayfa_var;
}

bool excel(Calisma& c) {
  const fs::path hedef = c.klasor / "yazici.xlsx";
  // The header comes from record 0. The 100 rows start at record 1, which skips the header.
  xlsx::XlsxYazici y(hedef, "Veri", c.ornek.at(0), c.tur);
  for (const auto& satir : c.d->satirlar(1, 100)) y.satir(satir);
  y.kapat();
  return arsiv_saglam(hedef);
}

// The first row is the header, passed separately. The note with ';' and quotes forces quoting, and
// the last note has characters outside a single-byte code page.
const std::vector<std::vector<std::string>> CSV_SATIRLAR = {
    {"ad", "şehir", "not"}, {"Nurşen", "İzmir", "a;\"b\""}, {"Göktuğ", "Iğdır", "€ 5 中"}};

// The exact bytes expected per encoding, compared byte for byte. The UTF-8 variant begins with a
// byte-order mark.
const std::vector<std::pair<std::string, std::string>>& csv_beklenen() {
  static const std::vector<std::pair<std::string, std::string>> b = {{"utf-8-sig",
                                                                      "\xEF\xBB\xBF"
                                                                      "ad;şehir;not\r\n"
                                                                      "Nurşen;İzmir;\"a;\"\"b\"\"\"\r\n"
                                                                      "Göktuğ;Iğdır;€ 5 中\r\n"},
                                                                     {"cp1254",
                                                                      "ad;\xFE"
                                                                      "ehir;not\r\n"
                                                                      "Nur\xFE"
                                                                      "en;\xDDzmir;\"a;\"\"b\"\"\"\r\n"
                                                                      "G\xF6ktu\xF0;I\xF0"
                                                                      "d\xFDr;\x80 5 ?\r\n"}};
  return b;
}

bool csv_yazici(Calisma& c) {
  for (const auto& [kodlama, beklenen] : csv_beklenen()) {
    const fs::path hedef = c.klasor / ("yazici_" + kodlama + ".csv");
    {
      disari::SatirKaynagi kaynak(
          [n = std::size_t{1}]() mutable -> std::optional<disari::SatirPartisi> {
            if (n >= CSV_SATIRLAR.size()) return std::nullopt;
            const auto& satir = CSV_SATIRLAR[n++];
            return disari::SatirPartisi{disari::Satir(satir.begin(), satir.end())};
          },
          static_cast<std::int64_t>(CSV_SATIRLAR.size()) - 1, CSV_SATIRLAR.front());
      // The enclosing block ends the source before the file is read back.
      disari::csv_aktar(kaynak, disari::yol_metni(hedef), disari::CsvBicimi{kodlama, ";", std::string("\r\n")});
    }
    std::ifstream g(hedef, std::ios::binary);
    // A missing file reads as empty, so it fails the comparison instead of throwing.
    const std::string okunan{std::istreambuf_iterator<char>(g), std::istreambuf_iterator<char>()};
    if (okunan != beklenen) return false;
  }
  return true;
}

}  // namespace

std::string hata_turu(std::exception_ptr hata) { return gunluk::tur_adi(hata); }

int calistir(const std::string& klasor_metni) {
  Calisma c;
  c.klasor = disari::yol_yap(klasor_metni);
  // Throws if the folder cannot be made, and the error reaches the caller before any step runs.
  fs::create_directories(c.klasor);
  c.kaynak = c.klasor / "ornek.csv";
  c.gecici = c.klasor / "gecici";
  ornek(c.kaynak);
  c.s.koy("surum", Deger{std::string(SURUM)});
  c.s.koy("derlenmis", Deger{true});
  c.oturum = std::make_unique<belge_oturumu::BelgeOturumu>(c.kaynak);
  c.d = c.oturum->dizin();
  try {
    adim(c.s, "dizin", [&] { return dizin_adimi(c); });
    // Taken from the index even when the index step failed. Up to 200 records are read, and types
    // are inferred from the data records, excluding the header.
    c.ornek = c.d->ilk_kayitlar(200);
    const std::size_t sutun = c.ornek.at(0).size();
    for (std::size_t i = 0; i < sutun; ++i) {
      std::vector<std::string> degerler;
      for (std::size_t k = 1; k < c.ornek.size(); ++k)
        degerler.push_back(i < c.ornek[k].size() ? c.ornek[k][i] : std::string());
      c.tur.emplace_back(turler::sutun_turu(degerler));
    }
    adim(c.s, "duckdb_siralama", [&] { return sirala(c); });
    adim(c.s, "sql", [&] { return sql_adimi(c); });
    adim(c.s, "excel", [&] { return excel(c); });
    adim(c.s, "csv_yazici", [&] { return csv_yazici(c); });
    // `paket` writes its own keys into the report, so they come before the "paket" record itself.
    adim(c.s, "paket", [&] { return paket(c.s, PaketOrtami::varsayilan()); });
  } catch (...) {
    c.oturum->kapat();
    throw;
  }
  c.oturum->kapat();

  // Evaluated before the top-level "tamam" is added; that value is a boolean, not a map, so it
  // would be skipped anyway.
  const bool tamam = c.s.tamam_mi();
  c.s.koy("tamam", Deger{tamam});
  const std::string metin = rapor_metni(c.s);
  // Binary mode keeps the report's CR LF line ends as written.
  std::ofstream f(c.klasor / "oz_denetim.json", std::ios::binary | std::ios::trunc);
  if (!f) throw std::system_error(errno, std::generic_category(), "oz_denetim.json");
  f.write(metin.data(), static_cast<std::streamsize>(metin.size()));
  f.close();
  // As with the sample file, a close that leaves errno at 0 reports EIO.
  if (!f) throw std::system_error(errno ? errno : EIO, std::generic_category(), "oz_denetim.json");
  gunluk::get().info("oz denetim tamam=%s", tamam ? "True" : "False");
  return tamam ? 0 : 1;
}

}  // namespace orvantis::oz_denetim
