// orvantis-bench sql-kaydir FILE STATEMENT: runs the statement in the SQL window's session, then
//   reads the result through the window's model as a scrolling table does: 200 screens of 30
//   rows, every column's text and alignment, scrolling down from the top, jumping at random,
//   and the last screen.
// orvantis-bench sql-disari FILE STATEMENT TARGET [--excel] [--iptal-yuzde P]: runs the
//   statement, then exports its result through the window's job function and row source; for
//   CSV also times DuckDB's own COPY of the same stored result in a plain database with the
//   same limits. With --iptal-yuzde the export is cancelled once it reports P percent.
// orvantis-bench sql-pencere FILE: opens the document over FILE, indexes it, then opens the SQL
//   window over it offscreen as the main window's command does and times it to shown and laid
//   out (`acilis_ms`), then one resize of the window with its repaint (`boyut_ms`).
#include "orvantis/arayuz/sql_penceresi.h"

#include <duckdb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>

#include "alt_komut.h"
#include "orvantis/arayuz/belge.h"
#include "pencere_ortami.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/platform/platform.h"
#include "orvantis/sistem/disari_sql.h"
#include "orvantis/sistem/duckdb_arac.h"
#include "orvantis/sistem/donustur.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::bench {
namespace {

namespace fs = std::filesystem;

// A file opened as the SQL window opens it, in a spill folder of its own under the system's
// temporary folder (removed with the session).
struct Acik {
  std::shared_ptr<dizin::Dizin> d;
  fs::path klasor;
  fs::path kaynak;
  std::vector<std::string> basliklar;
  std::vector<turler::Tur> turler_;
  sql_penceresi::Oturum oturum;

  explicit Acik(const std::string& yol) : d(std::make_shared<dizin::Dizin>(yol)) {
    if (!d->olustur()) throw std::runtime_error("dizin kesildi");
    const auto ilk = d->ilk_kayitlar(1);
    basliklar = ilk.empty() ? std::vector<std::string>{} : ilk[0];
    turler_ = sutun_turleri(*d, static_cast<std::int64_t>(basliklar.size()));
    klasor = fs::temp_directory_path() / ("orvantis_bench_" + platform::uuid_hex());
    fs::create_directories(klasor);
    // The window's session reads through the index; DuckDB's own COPY (the anchor) reads the
    // file, or its UTF-8 copy.
    kaynak = yol;
    if (sorgu::kopya_gerekli(*d)) {
      kaynak = klasor / "sorgu.csv";
      donustur::sorgu_kopyasi(*d, kaynak);
    }
    oturum = sql_penceresi::oturum_ac(d, true, basliklar, turler_, klasor / "sql");
  }
  ~Acik() {
    oturum.reset();
    std::error_code e;
    fs::remove_all(klasor, e);
  }
};

int sql_kaydir(const std::vector<std::string>& a) {
  if (a.size() != 2) throw std::invalid_argument("FILE STATEMENT gerekli");
  Acik acik(a[0]);
  const auto bas = Saat::now();
  const sql::SqlSonucu sonuc = acik.oturum->calistir(a[1]);
  const double saniye = gecen(bas);
  if (sonuc.komut) throw std::invalid_argument("sorgu degil");

  sql_penceresi::SqlModeli m(acik.oturum.get(), sonuc);
  constexpr int EKRAN = 200, SATIR = 30;
  const int satirlar = m.rowCount(), sutunlar = m.columnCount();
  const int son_ust = std::max(0, satirlar - SATIR);
  std::mt19937_64 r(7);
  std::vector<double> sureler;
  std::size_t karakter = 0;
  for (int e = 0; e < EKRAN; ++e) {
    int ust;
    if (e < 100)
      ust = std::min(son_ust, e * SATIR);
    else if (e == EKRAN - 1)
      ust = son_ust;
    else
      ust = son_ust ? static_cast<int>(r() % static_cast<std::uint64_t>(son_ust + 1)) : 0;
    const auto t = Saat::now();
    for (int i = ust; i < std::min(satirlar, ust + SATIR); ++i) {
      for (int c = 0; c < sutunlar; ++c) {
        const QModelIndex idx = m.index(i, c);
        karakter += static_cast<std::size_t>(m.data(idx).toString().size());
        karakter += m.data(idx, Qt::TextAlignmentRole).isValid() ? 1 : 0;
      }
    }
    sureler.push_back(gecen(t) * 1000.0);
  }
  double toplam = 0, en_kotu = 0;
  for (double s : sureler) {
    toplam += s;
    en_kotu = std::max(en_kotu, s);
  }
  std::printf(
      "{\"komut\": \"sql-kaydir\", \"dosya\": %s, \"satir\": %lld, \"saniye\": %s, \"ekran\": %d, \"ekran_ms_ort\": "
      "%s, \"ekran_ms_en_kotu\": %s, \"karakter\": %zu, \"tepe_bellek_mb\": %s}\n",
      json_metin(a[0]).c_str(), static_cast<long long>(sonuc.satir), ondalik(saniye).c_str(), EKRAN,
      ondalik(toplam / EKRAN).c_str(), ondalik(en_kotu).c_str(), karakter, ondalik(tepe_bellek_mb()).c_str());
  return 0;
}

// DuckDB's own COPY of the statement's stored result, in a plain database with the session's
// limits and views: the stored result is made first, only the COPY is timed. Seconds, or -1.
double duckdb_kopyasi(const Acik& acik, const std::string& ifade, const std::string& hedef) {
  std::optional<duckdb_arac::Imlec> imlec;
  try {
    imlec.emplace(duz_veritabani(acik.klasor / "duz"));
  } catch (const std::exception&) {
    return -1.0;
  }
  const duckdb_connection con = imlec->baglanti();
  const std::string kaynak =
      sorgu::kaynak_metni(acik.kaynak, std::string(1, acik.d->ayrac()), true, acik.d->cok_satirli(),
                          static_cast<std::int64_t>(acik.basliklar.size()));
  const auto& adlar = acik.oturum->adlar();
  std::string metin, turlu;
  for (std::size_t i = 0; i < adlar.size(); ++i) {
    const std::string ham = "c" + std::to_string(i);
    metin += (i ? ", " : "") + ham + " AS " + sql::kimlik(adlar[i]);
    turlu += (i ? ", " : "") +
             sorgu::turlu_ifade(ham, i < acik.turler_.size() ? acik.turler_[i] : turler::Tur::metin).value_or(ham) +
             " AS " + sql::kimlik(adlar[i]);
  }
  auto calistir = [&](const std::string& s) {
    const auto hata = duckdb_arac::yurut(con, s);
    if (hata) std::fprintf(stderr, "duckdb: %s\n", hata->mesaj.c_str());
    return !hata;
  };
  double sure = -1.0;
  if (calistir(std::string(sorgu::TRK)) && calistir("CREATE VIEW veri_metin AS SELECT " + metin + " FROM " + kaynak) &&
      calistir("CREATE VIEW veri AS SELECT " + turlu + " FROM " + kaynak) &&
      calistir("CREATE TABLE _sonuc AS " + ifade)) {
    const auto bas = Saat::now();
    if (calistir("COPY _sonuc TO " + sorgu::metin(hedef) + " (HEADER, DELIMITER " +
                 sorgu::metin(std::string(1, acik.d->ayrac())) + ")"))
      sure = gecen(bas);
  }
  return sure;
}

int sql_disari(const std::vector<std::string>& a) {
  std::vector<std::string> k;
  bool excel = false;
  std::optional<double> iptal_yuzde;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] == "--excel")
      excel = true;
    else if (a[i] == "--iptal-yuzde" && i + 1 < a.size())
      iptal_yuzde = static_cast<double>(tamsayi(a[++i]));
    else
      k.push_back(a[i]);
  }
  if (k.size() != 3) throw std::invalid_argument("FILE STATEMENT TARGET gerekli");
  Acik acik(k[0]);
  const sql::SqlSonucu sonuc = acik.oturum->calistir(k[1]);
  if (sonuc.komut) throw std::invalid_argument("sorgu degil");

  disari::SqlAktarimi is;
  is.tur = excel ? "excel" : "csv";
  is.hedef = k[2];
  is.sonuc = sonuc;
  is.ayrac = std::string(1, acik.d->ayrac());
  is.korunanlar = {acik.d->yol()};
  std::atomic<bool> iptal{false};
  Saat::time_point iptal_ani{};
  const auto ilerleme = [&](std::int64_t yapilan, std::int64_t toplam) {
    const double y = toplam > 0 ? 100.0 * static_cast<double>(yapilan) / static_cast<double>(toplam) : 100.0;
    if (iptal_yuzde && y >= *iptal_yuzde && !iptal.exchange(true)) iptal_ani = Saat::now();
  };
  std::string satir = "{\"komut\": \"sql-disari\", \"dosya\": " + json_metin(k[0]) + ", \"tur\": \"" + is.tur +
                      "\", \"satir\": " + std::to_string(sonuc.satir);
  const auto bas = Saat::now();
  try {
    const disari::Sonuc s =
        disari::sql_aktar(acik.oturum, acik.oturum->imlec(), is, ilerleme, [&] { return iptal.load(); });
    const double saniye = gecen(bas);
    satir += ", \"yazilan\": " + std::to_string(s.kayit) + ", \"dosya_sayisi\": " + std::to_string(s.dosyalar.size()) +
             ", \"saniye\": " + ondalik(saniye) +
             ", \"satir_s\": " + ondalik(saniye > 0 ? static_cast<double>(s.kayit) / saniye : 0, 0) +
             ", \"kesilen_hucre\": " + std::to_string(s.kesilen_hucre);
  } catch (const disari::DisariHatasi& h) {
    satir += ", \"hata\": " + json_metin(std::string(disari::metin(h.kod())));
    if (iptal.load()) satir += ", \"iptal_ms\": " + ondalik(gecen(iptal_ani) * 1000.0);
  }
  std::int64_t kalan = 0;
  const fs::path hedef(k[2]);
  std::error_code e;
  for (const auto& g : fs::directory_iterator(hedef.parent_path().empty() ? fs::path(".") : hedef.parent_path(), e))
    if (g.path().extension() == ".yaziliyor") ++kalan;
  satir +=
      ", \"kalan_gecici\": " + std::to_string(kalan) + ", \"hedef_var\": " + (fs::exists(hedef) ? "true" : "false");
  // The peak of the export itself, before the plain database's COPY runs in this process.
  satir += ", \"tepe_bellek_mb\": " + ondalik(tepe_bellek_mb());
  if (!excel && !iptal_yuzde) {
    const fs::path kopya = acik.klasor / "duckdb_copy.csv";
    satir += ", \"duckdb_saniye\": " + ondalik(duckdb_kopyasi(acik, k[1], kopya.string()));
  }
  satir += "}";
  std::printf("%s\n", satir.c_str());
  return 0;
}

}  // namespace

int sql_pencere(const std::vector<std::string>& a) {
  if (a.size() != 1) throw std::invalid_argument("FILE");
  const PencereOrtami ortam("sql_pencere");

  double acilis = 0, boyut = 0;
  {
    belge::Belge b(disari::yol_yap(a[0]), QString("b"));
    bool bitti = false;
    QObject::connect(&b, &belge::Belge::dizin_bitti, &b, [&](quint64, bool) { bitti = true; });
    b.dizini_baslat();
    while (!bitti) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    if (!b.dizin_tamam()) throw std::runtime_error("dizin kesildi");

    // As the main window's command: the window is built over the document, then shown.
    const auto bas = Saat::now();
    sql_penceresi::SqlPenceresi p(b);
    p.show();
    QApplication::processEvents();
    p.repaint();
    acilis = gecen(bas) * 1000;

    const auto boyut_bas = Saat::now();
    p.resize(p.width() + 240, p.height() + 120);
    QApplication::processEvents();
    p.repaint();
    boyut = gecen(boyut_bas) * 1000;
  }
  std::printf("{\"komut\": \"sql-pencere\", \"boyut\": %lld, \"acilis_ms\": %s, \"boyut_ms\": %s}\n",
              static_cast<long long>(fs::file_size(a[0])), ondalik(acilis, 1).c_str(), ondalik(boyut, 1).c_str());
  return 0;
}

ALT_KOMUT("sql-kaydir", "FILE STATEMENT", sql_kaydir);
ALT_KOMUT("sql-pencere", "FILE", sql_pencere);
ALT_KOMUT("sql-disari", "FILE STATEMENT TARGET [--excel] [--iptal-yuzde P]", sql_disari);

}  // namespace orvantis::bench
