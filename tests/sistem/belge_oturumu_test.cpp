// The document's engine session, called directly as the benchmark and the self-check call it:
// the column description, every job kind from its request, cancels, progress, the copies and
// spill folders, and searches. No event loop; a job that must be cancelled or watched runs on a
// thread of the test's own.
#include "orvantis/sistem/belge_oturumu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ortak/belge_verisi.h"
#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "orvantis/cekirdek/arama.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/gunluk.h"
#include "orvantis/yollar.h"

namespace orvantis::belge_oturumu {
namespace {

namespace fs = std::filesystem;
using test::GeciciKlasor;

using test::buyuk_dosya;
using test::gecici_girdiler;
using test::gunluk_metni;
using test::veri_klasoru;

// One folder for the whole test program, made on the first call and kept until exit; tests reuse
// names such as "sutun.csv" and "kucuk.csv", and each write replaces the earlier file.
GeciciKlasor& klasor() {
  static GeciciKlasor k;
  return k;
}

// A session whose index is complete.
std::unique_ptr<BelgeOturumu> ac(const fs::path& yol, std::optional<std::string> kodlama = std::nullopt,
                                 bool baslik = true) {
  // Called before any session is constructed, as every test here that makes a session does,
  // directly or through this helper.
  veri_klasoru();
  auto o = std::make_unique<BelgeOturumu>(yol, kodlama, std::nullopt, baslik);
  // EXPECT rather than ASSERT because gtest's ASSERT macros only compile in functions returning
  // void; a failed index is recorded and the session is still returned.
  EXPECT_EQ(o->dizini_olustur(), DizinSonu::TAMAM);
  return o;
}

// Runs `istek` on a thread, calls `sira` on this one while the job runs, then returns the job's
// outcome.
is_sonucu::Sonuc<Biten> izle(BelgeOturumu& o, const Istek& istek, const Iptal& iptal,
                             const std::function<void()>& sira) {
  // Set last by the worker thread, so the loop below keeps polling until `yap` has returned and
  // `sonuc` is filled.
  std::atomic<bool> bitti{false};
  std::optional<is_sonucu::Sonuc<Biten>> sonuc;
  // Everything is captured by reference; that is sound only because the join below keeps the
  // locals and `istek` alive until the thread ends. An exception escaping `yap` here would end the
  // program through std::terminate.
  std::thread t([&] {
    sonuc = o.yap(istek, iptal);
    bitti = true;
  });
  while (!bitti) {
    // Runs on the caller's thread about once a millisecond, so the callbacks in the tests can read
    // progress or raise the cancel flag while the job runs.
    sira();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The join orders the thread's write of `sonuc` before the read on the next line.
  t.join();
  return *sonuc;
}

// Null for a finished job, so the tests use it both as a success check and to reach the error's
// code and detail.
const is_sonucu::Hata* hata(const is_sonucu::Sonuc<Biten>& s) { return std::get_if<is_sonucu::Hata>(&s); }
// std::get throws std::bad_variant_access when `s` holds an error, so call it only after checking
// `hata(s)` is null.
const IsSonucu& deger(const is_sonucu::Sonuc<Biten>& s) { return std::get<Biten>(s).sonuc; }

using test::KUCUK;

// --- Column description ---------------------------------------------------------------------

TEST(BelgeOturumuSutun, IlkKayitlardanSutunTanimi) {
  veri_klasoru();
  // 1000 two-field records after the header, then one four-field record as record 1001; the case
  // below expects 2 columns and 50 sample rows, so that last record is not counted.
  std::string bin = "a;b\n";
  for (int i = 0; i < 1000; ++i) bin += "1;2\n";
  bin += "1;2;3;4\n";
  struct Durum {
    const char* ad;
    std::string icerik;
    bool baslik;
    std::int64_t sutun;
    std::vector<std::string> basliklar;
    // Column kinds: "1,5" gives sayi_tr and "1.5" gives sayi_en, and a column with no values at
    // all is metin.
    std::vector<turler::Tur> turler;
    // Expected number of sample rows; the "bin" case shows it stops at 50 even for 1001 records.
    std::size_t ornek;
  };
  // For "duzensiz" the header has 2 fields but one record has 3, so there are 3 columns, only 2
  // headers, and the third column is typed sayi_tr from its single value "3,5".
  const std::vector<Durum> durumlar = {
      {"bos", "", true, 1, {}, {turler::Tur::metin}, 0},
      {"yalniz baslik", "ad;yas\n", true, 2, {"ad", "yas"}, {turler::Tur::metin, turler::Tur::metin}, 0},
      {"basliksiz", "1;2\n3;4\n", false, 2, {}, {turler::Tur::sayi_tr, turler::Tur::sayi_tr}, 2},
      {"duzensiz",
       "a;b\n1;x\n2;y;3,5\n4\n",
       true,
       3,
       {"a", "b"},
       {turler::Tur::sayi_tr, turler::Tur::metin, turler::Tur::sayi_tr},
       3},
      {"turler",
       "s;t\n1,5;01.02.2024\n2,25;03.04.2024\n",
       true,
       2,
       {"s", "t"},
       {turler::Tur::sayi_tr, turler::Tur::tarih_tr},
       2},
      {"bin kayittan sonrasi sayilmaz", bin, true, 2, {"a", "b"}, {turler::Tur::sayi_tr, turler::Tur::sayi_tr}, 50},
      {"noktali sayilar", "x\n1.5\n2.25\n", true, 1, {"x"}, {turler::Tur::sayi_en}, 2},
  };
  // Every case rewrites the same file, so the session is closed at the end of each pass before the
  // next write.
  for (const auto& d : durumlar) {
    const auto yol = klasor().yaz("sutun.csv", d.icerik);
    BelgeOturumu o(yol, std::nullopt, ';', d.baslik);
    EXPECT_EQ(o.sutun_sayisi(), d.sutun) << d.ad;
    EXPECT_EQ(o.basliklar(), d.basliklar) << d.ad;
    EXPECT_EQ(o.sutun_turleri(), d.turler) << d.ad;
    EXPECT_EQ(o.ornek().size(), d.ornek) << d.ad;
    // With a header the data starts at record 1, without one at record 0.
    EXPECT_EQ(o.ilk_veri(), d.baslik ? 1 : 0) << d.ad;
    o.kapat();
  }
  // Without a header the first record itself is the first sample row, its fields kept as text.
  BelgeOturumu o(klasor().yaz("sutun.csv", "1;2\n"), std::nullopt, ';', false);
  EXPECT_EQ(o.ornek().at(0), (dizin::Satir{"1", "2"}));
}

TEST(BelgeOturumuSutun, Utf16DosyaAcilmaz) {
  veri_klasoru();
  // The length 8 is given explicitly because the literal holds NUL bytes, which a plain C-string
  // constructor would stop at: 2 mark bytes plus 6 for "a\0;\0b\0".
  const auto yol = klasor().yaz("u16.csv", std::string("\xFF\xFE"
                                                       "a\0;\0b\0",
                                                       8));
  EXPECT_THROW(BelgeOturumu{yol}, dizin::DesteklenmeyenKodlama);
  // Giving an encoding by hand does not make the file openable.
  EXPECT_THROW(BelgeOturumu(yol, std::string("cp1254")), dizin::DesteklenmeyenKodlama);
}

TEST(BelgeOturumuSutun, XlsxGenislikleriOrnektenKodNoktasiyla) {
  veri_klasoru();
  const std::string uzun(58, 'x');
  std::string ii;
  // Two bytes per character, so a byte count would differ from a code-point count here.
  for (int i = 0; i < 12; ++i) ii += "\xC4\xB1";  // 12 characters, 24 bytes
  const auto yol = klasor().yaz("gen.csv", "a;b;c;d\nkisa;" + uzun + ";" + ii + "\n");
  BelgeOturumu o(yol, std::nullopt, ';');
  // The figures match the longest value plus 2 with 10 as the floor: 58 x's give 60; the 12
  // characters give 14, where their 24 bytes would give 26; "kisa" (4) and the empty fourth column
  // give 10.
  EXPECT_EQ(o.sutun_genislikleri(), (std::vector<double>{10, 60, 14, 10}));
  EXPECT_EQ(o.korunanlar(), (std::vector<std::string>{yol.string()}));
  // With the sixth argument set, that path is listed after the file's own.
  BelgeOturumu kopya(yol, std::nullopt, ';', true, std::nullopt, fs::path("/kullanici/asil.csv"));
  EXPECT_EQ(kopya.korunanlar(), (std::vector<std::string>{yol.string(), "/kullanici/asil.csv"}));
}

// --- Requests ----------------------------------------------------------------------------------

// Every job kind from its request: the kind comes back with the result or the error, and the
// files written read as the records they were asked for.
TEST(BelgeOturumuIstek, HerIsTuruSonucuylaDoner) {
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  // All cases below run in order on this one session, so the view each later case sees is the one
  // left by the cases before it.
  auto o = ac(yol);
  const auto k = klasor() / "istekler";
  fs::create_directories(k);
  disari::CsvBicimi utf8;
  utf8.kodlama = "utf-8";
  disari::CsvBicimi virgul = utf8;
  virgul.ayrac = ",";
  virgul.satir_sonu = "\r\n";
  // Filter: column 1 equals "elma", compared as text.
  const auto elma = GorunumIstegi{{{1, sorgu::Islem::esit, "elma", turler::Tur::metin}}};
  // Sort by column 2 as sayi_en with `false`; the "csv sirali" bytes show the result is
  // descending, 5, 3, 2, 1.
  const auto tutara_gore = GorunumIstegi{{}, sorgu::Siralama{2, false, turler::Tur::sayi_en}};
  struct Durum {
    const char* ad;
    Istek istek;
    IsTuru tur;
    std::string kod;      // the error's code; empty for a result
    std::int64_t sayi;    // the view's rows, the statistics' column or the records written
    std::string dosya;    // the file written (under k), when one is checked
    std::string icerik;   // its bytes
  };
  // "csv bos gorunum" comes first, before any view exists, so only the header is written; "csv
  // gorunum" after the elma view writes its 2 records. File-wide jobs count 5 records where the
  // view has 4: the converted file keeps an empty line between records 2 and 3. Splitting 5
  // records 2 to a file gives 3 files.
  const std::vector<Durum> durumlar = {
      {"csv bos gorunum", CsvIstegi{Kapsam::GORUNUM, (k / "bos.csv").string(), utf8}, IsTuru::CSV, "", 0, "bos.csv",
       "id;ad;tutar\n"},
      {"gorunum", elma, IsTuru::GORUNUM, "", 2, "", ""},
      {"csv gorunum", CsvIstegi{Kapsam::GORUNUM, (k / "filtre.csv").string(), utf8}, IsTuru::CSV, "", 2,
       "filtre.csv", "id;ad;tutar\n1;elma;3\n4;elma;5\n"},
      {"istatistik", IstatistikIstegi{2}, IsTuru::ISTATISTIK, "", 2, "", ""},
      {"istatistik sutun disi", IstatistikIstegi{3}, IsTuru::ISTATISTIK, "diger", 0, "", ""},
      {"hazirlik", HazirlikIstegi{}, IsTuru::HAZIRLIK, "", 0, "", ""},
      {"siralama", tutara_gore, IsTuru::GORUNUM, "", 4, "", ""},
      {"csv sirali", CsvIstegi{Kapsam::SIRALI, (k / "sirali.csv").string(), utf8}, IsTuru::CSV, "", 4, "sirali.csv",
       "id;ad;tutar\n4;elma;5\n1;elma;3\n3;kiraz;2\n2;armut;1\n"},
      {"excel sirali", ExcelIstegi{Kapsam::SIRALI, (k / "sirali.xlsx").string(), "kucuk"}, IsTuru::EXCEL, "", 4, "",
       ""},
      {"csv dosya", CsvIstegi{Kapsam::DOSYA, (k / "dosya.csv").string(), utf8}, IsTuru::CSV, "", 5, "dosya.csv",
       KUCUK},
      {"donusturme", DonusturmeIstegi{(k / "donusmus.csv").string(), virgul}, IsTuru::DONUSTURME, "", 5,
       "donusmus.csv", "id,ad,tutar\r\n1,elma,3\r\n2,armut,1\r\n\r\n3,kiraz,2\r\n4,elma,5\r\n"},
      {"donusturme acik dosyanin ustune", DonusturmeIstegi{yol.string(), virgul}, IsTuru::DONUSTURME,
       "kaynak_hedef", 0, "", ""},
      {"csv acik dosyanin ustune", CsvIstegi{Kapsam::DOSYA, yol.string(), utf8}, IsTuru::CSV, "kaynak_hedef", 0, "",
       ""},
      {"bolme satirla", BolmeIstegi{k.string(), "p", utf8, 2}, IsTuru::BOLME, "", 3, "p_001.csv",
       "id;ad;tutar\n1;elma;3\n2;armut;1\n"},
      {"bolme degerle", BolmeIstegi{k.string(), "s", utf8, 0, 1, "bos"}, IsTuru::BOLME, "", 4, "s_elma.csv",
       "id;ad;tutar\n1;elma;3\n4;elma;5\n"},
      {"bolme olcutsuz", BolmeIstegi{k.string(), "x", utf8}, IsTuru::BOLME, "diger", 0, "", ""},
      {"bolme eksi sutun", BolmeIstegi{k.string(), "y", utf8, std::nullopt, -1}, IsTuru::BOLME, "diger", 0, "", ""},
  };
  for (const auto& d : durumlar) {
    SCOPED_TRACE(d.ad);
    // The request alone decides the kind, before any job runs.
    EXPECT_EQ(tur(d.istek), d.tur);
    const auto s = o->yap(d.istek);
    if (!d.kod.empty()) {
      ASSERT_NE(hata(s), nullptr);
      EXPECT_EQ(orvantis::hata::kod_metni(hata(s)->kod), d.kod);
      EXPECT_EQ(hata(s)->ayrinti, d.kod == "kaynak_hedef" ? "kucuk.csv" : "");
      continue;
    }
    // The streamed message is only evaluated when the assertion fails, that is when the error
    // pointer is not null.
    ASSERT_EQ(hata(s), nullptr) << orvantis::hata::kod_metni(hata(s)->kod);
    EXPECT_EQ(std::get<Biten>(s).tur, d.tur);
    const IsSonucu& v = deger(s);
    switch (d.tur) {
      case IsTuru::GORUNUM:
        EXPECT_EQ(std::get<GorunumSonucu>(v).satir, d.sayi);
        break;
      case IsTuru::ISTATISTIK:
        EXPECT_EQ(std::get<IstatistikSonucu>(v).sutun, d.sayi);
        break;
      case IsTuru::HAZIRLIK:
        // For this UTF-8 file preparing points the queries at the file itself; the cp1254 test
        // below gets a "sorgu_" copy instead.
        EXPECT_EQ(std::get<HazirlikSonucu>(v).kaynak, std::optional<fs::path>(yol));
        break;
      case IsTuru::BOLME:
        EXPECT_EQ(static_cast<std::int64_t>(std::get<disari::Sonuc>(v).dosyalar.size()), d.sayi);
        break;
      // CSV, EXCEL and DONUSTURME all report the number of records written.
      default:
        EXPECT_EQ(std::get<disari::Sonuc>(v).kayit, d.sayi);
    }
    if (!d.dosya.empty()) {
      EXPECT_EQ(GeciciKlasor::oku(k / d.dosya), d.icerik);
    }
  }
  EXPECT_TRUE(fs::exists(k / "sirali.xlsx"));
  // The two "kaynak_hedef" cases aimed their writes at this open file; its bytes are unchanged.
  EXPECT_EQ(GeciciKlasor::oku(yol), KUCUK);
  o->kapat();
  // After closing every job ends as a cancel.
  const auto s = o->yap(HazirlikIstegi{});
  ASSERT_NE(hata(s), nullptr);
  EXPECT_TRUE(hata(s)->iptal());
  // The failed CSV export onto its own source leaves this line in the log.
  EXPECT_NE(gunluk_metni().find("is yapilamadi is=disari kod=kaynak_hedef"), std::string::npos);
}

// A cancel asked while a job runs ends every kind as a cancel, leaving nothing at its target.
TEST(BelgeOturumuIstek, IptalHerTurdeIptalDoner) {
  auto o = ac(buyuk_dosya(), "cp1254");
  const auto k = klasor() / "iptal";
  fs::create_directories(k);
  // Runs to the end uncancelled before the loop, so each job in the list starts on a session that
  // already has a sorted view.
  const auto sirali = o->yap(GorunumIstegi{{}, sorgu::Siralama{0, false, turler::Tur::sayi_en}});
  ASSERT_EQ(hata(sirali), nullptr);
  const std::vector<std::pair<const char*, Istek>> durumlar = {
      {"gorunum", GorunumIstegi{{}, sorgu::Siralama{1, false, turler::Tur::metin}}},
      {"istatistik", IstatistikIstegi{1}},
      {"hazirlik", HazirlikIstegi{}},
      {"csv sirali", CsvIstegi{Kapsam::SIRALI, (k / "sirali.csv").string(), {}}},
      {"excel dosya", ExcelIstegi{Kapsam::DOSYA, (k / "dosya.xlsx").string(), "x"}},
      {"donusturme", DonusturmeIstegi{(k / "donusmus.csv").string(), {}}},
      {"bolme", BolmeIstegi{k.string(), "p", {}, 1000}},
  };
  for (const auto& [ad, istek] : durumlar) {
    SCOPED_TRACE(ad);
    std::atomic<bool> iptal{false};
    // The flag is raised only once `calisan()` reports a running job, so the cancel reaches each
    // job after it has started rather than before.
    const auto s = izle(*o, istek, [&] { return iptal.load(); }, [&] {
      if (o->calisan()) iptal = true;
    });
    ASSERT_NE(hata(s), nullptr);
    EXPECT_TRUE(hata(s)->iptal()) << orvantis::hata::kod_metni(hata(s)->kod);
  }
  // Nothing at any target, and no "sorgu_" or "kova_" temporary entries left behind.
  EXPECT_TRUE(fs::is_empty(k));
  EXPECT_TRUE(gecici_girdiler("sorgu_").empty());
  EXPECT_TRUE(gecici_girdiler("kova_").empty());
  EXPECT_EQ(o->calisan(), std::nullopt);
  // With no job running, progress reads -1.
  EXPECT_EQ(o->ilerleme(), -1.0);
  o->kapat();
}

// A file that changes after its index was made: the jobs that read it say so, and write nothing.
TEST(BelgeOturumuIstek, DegisenKaynakBildirilir) {
  std::string icerik = "no;ad;grup\n";
  for (int i = 0; i < 20000; ++i)
    icerik += std::to_string(i) + ";ad" + std::to_string(i % 97) + ";g" + std::to_string(i % 5) + "\n";
  const auto k = klasor() / "degisen";
  fs::create_directories(k);
  const std::vector<std::pair<const char*, Istek>> durumlar = {
      {"csv dosya", CsvIstegi{Kapsam::DOSYA, (k / "dosya.csv").string(), {}}},
      {"donusturme", DonusturmeIstegi{(k / "donusmus.csv").string(), {}}},
      {"bolme", BolmeIstegi{k.string(), "p", {}, 0, 2, "bos"}},
      {"gorunum", GorunumIstegi{{}, sorgu::Siralama{1, false, turler::Tur::metin}}},
      {"istatistik", IstatistikIstegi{1}},
  };
  for (const auto& [ad, istek] : durumlar) {
    SCOPED_TRACE(ad);
    // A new file and session for each case, since the previous case truncated the file.
    const auto yol = klasor().yaz("degisen.csv", icerik);
    auto o = ac(yol);
    // The index was made from the full file, so every job below finds the source changed.
    fs::resize_file(yol, icerik.size() / 2);
    const auto s = o->yap(istek);
    ASSERT_NE(hata(s), nullptr);
    EXPECT_EQ(hata(s)->kod, orvantis::hata::Kod::kaynak_degisti);
    o->kapat();
  }
  EXPECT_TRUE(fs::is_empty(k));
}

// --- Progress, copies and spill folders ---------------------------------------------------------

// A view and statistics over the records report how far their scan has come: the figure moves
// between 0 and 100 and never goes back within the job.
TEST(BelgeOturumuIs, GorunumVeIstatistikIlerlemesiIlerler) {
  auto o = ac(buyuk_dosya(), "cp1254");
  // -1 before any job has run.
  EXPECT_EQ(o->ilerleme(), -1.0);
  for (const Istek& istek : {Istek(GorunumIstegi{{}, sorgu::Siralama{1, false, turler::Tur::metin}}),
                             Istek(IstatistikIstegi{1})}) {
    SCOPED_TRACE(is_adi(tur(istek)));
    std::set<int> gorulen;
    double son = 0;
    bool geri = false;
    const auto s = izle(*o, istek, {}, [&] {
      const double y = o->ilerleme();
      // 0 and 100 are left out so that the start and the end alone cannot meet the count of at
      // least 3 distinct values below.
      if (y > 0 && y < 100) {
        gorulen.insert(static_cast<int>(y));
        // Latches to true at the first value below the previous one.
        geri = geri || y < son;
        son = y;
      }
    });
    ASSERT_EQ(hata(s), nullptr);
    EXPECT_GE(gorulen.size(), 3u);
    EXPECT_FALSE(geri);
  }
  o->kapat();
}

TEST(BelgeOturumuIs, IkiOturumAyriKlasorlereTasar) {
  const auto yol = klasor().yaz("kucuk.csv", KUCUK);
  auto o1 = ac(yol);
  auto o2 = ac(yol);
  ASSERT_EQ(hata(o1->yap(GorunumIstegi{})), nullptr);
  ASSERT_EQ(hata(o2->yap(GorunumIstegi{})), nullptr);
  // Each session that has made a view has its own "duckdb_" entry: 2 for two sessions on the same
  // file.
  EXPECT_EQ(gecici_girdiler("duckdb_").size(), 2u);
  o1->kapat();
  // Closing one session removes only its own entry.
  EXPECT_EQ(gecici_girdiler("duckdb_").size(), 1u);
  o2->kapat();
  EXPECT_TRUE(gecici_girdiler("duckdb_").empty());
}

TEST(BelgeOturumuIs, KopyaIptalindeKopyaKalmazSonrakiYapilir) {
  auto o = ac(buyuk_dosya(), "cp1254");
  // No copy for queries before anything has been prepared.
  EXPECT_EQ(o->sorgu_kaynagi(), std::nullopt);
  std::atomic<bool> iptal{false};
  const auto s = izle(*o, HazirlikIstegi{}, [&] { return iptal.load(); }, [&] {
    if (o->calisan()) iptal = true;
  });
  ASSERT_NE(hata(s), nullptr);
  EXPECT_EQ(hata(s)->kod, orvantis::hata::Kod::iptal);
  EXPECT_EQ(o->sorgu_kaynagi(), std::nullopt);
  EXPECT_TRUE(gecici_girdiler("sorgu_").empty());
  // Statistics read the cp1254 records through the index: no copy for them.
  ASSERT_EQ(hata(o->yap(IstatistikIstegi{0})), nullptr);
  EXPECT_EQ(o->sorgu_kaynagi(), std::nullopt);
  const auto hazir = o->yap(HazirlikIstegi{});
  ASSERT_EQ(hata(hazir), nullptr);
  const auto kopya = std::get<HazirlikSonucu>(deger(hazir)).kaynak;
  ASSERT_TRUE(kopya.has_value());
  EXPECT_EQ(o->sorgu_kaynagi(), kopya);
  // rfind at position 0 checks that the name starts with "sorgu_".
  EXPECT_EQ(kopya->filename().string().rfind("sorgu_", 0), 0u);
  EXPECT_TRUE(fs::exists(*kopya));
  o->kapat();
  // Closing removes the copy.
  EXPECT_FALSE(fs::exists(*kopya));
}

// Closing while a job runs on another thread: the job ends, and it is the job that closes the
// query object and removes its spill folder and the copy.
TEST(BelgeOturumuIs, IsSurerkenKapatmaIsBitinceTemizler) {
  auto o = ac(buyuk_dosya(), "cp1254");
  const auto gecici = klasor().yaz("gecici_kopya.csv", "x");
  // The session is given this file to remove; the last check of the test shows it is gone once the
  // job ends.
  o->gecici_kopya_ayarla(gecici);
  std::atomic<bool> iptal{false};
  // A plain bool is enough: only the caller's thread, inside the callback, reads and writes it.
  bool kapatildi = false;
  const auto s = izle(*o, GorunumIstegi{{}, sorgu::Siralama{1, false, turler::Tur::metin}},
                      [&] { return iptal.load(); }, [&] {
                        // Once the job has made the query object and its spill folder.
                        if (!kapatildi && o->calisan() && gecici_girdiler("duckdb_").size() == 1) {
                          o->kapat();
                          kapatildi = true;
                          // The folder stays until the job has let go of DuckDB.
                          EXPECT_EQ(gecici_girdiler("duckdb_").size(), 1u);
                          // The cancel comes after the close, so the job still holds its query
                          // object when `kapat` returns.
                          iptal = true;
                        }
                      });
  // Guards against a job that ended before the callback ever saw it running with its folder
  // present.
  ASSERT_TRUE(kapatildi);
  EXPECT_NE(hata(s), nullptr);
  EXPECT_TRUE(gecici_girdiler("duckdb_").empty());
  EXPECT_FALSE(fs::exists(gecici));
}

TEST(BelgeOturumuIs, AsamaTablosu) {
  using K = Asama::Kaynak;
  struct Durum {
    const char* ad;
    K kaynak;
    double bas, son;
    std::optional<std::pair<std::int64_t, std::int64_t>> ilerleme;
    double duckdb;
    double beklenen;
  };
  for (const Durum& d : {
           // Own stages map done/total onto bas..son: 0 + 40 × 500/1000 = 20; a total of 0 gives
           // son (40); no progress at all gives bas (50).
           Durum{"kendi 0-40 yarisi", K::KENDI, 0, 40, std::pair<std::int64_t, std::int64_t>{500, 1000}, -1, 20.0},
           Durum{"kendi 0-40 toplam 0", K::KENDI, 0, 40, std::pair<std::int64_t, std::int64_t>{0, 0}, -1, 40.0},
           Durum{"kendi 50-100 baslangic", K::KENDI, 50, 100, std::nullopt, -1, 50.0},
           Durum{"duckdb 40-100 50", K::DUCKDB, 40, 100, std::nullopt, 50, 70.0},
           Durum{"duckdb 40-100 0", K::DUCKDB, 40, 100, std::nullopt, 0, 40.0},
           Durum{"duckdb 40-100 100", K::DUCKDB, 40, 100, std::nullopt, 100, 100.0},
           Durum{"duckdb 40-100 yok", K::DUCKDB, 40, 100, std::nullopt, -1, -1.0},
           Durum{"duckdb 0-100 kesirli", K::DUCKDB, 0, 100, std::nullopt, 37.5, 37.5},
           Durum{"duckdb asamasinda kendi ilerlemesi", K::DUCKDB, 0, 100, std::pair<std::int64_t, std::int64_t>{1, 2},
                 10, 10.0},
       }) {
    Asama a = Asama::basla(d.kaynak, d.bas, d.son);
    if (d.ilerleme) a.ilerle(d.ilerleme->first, d.ilerleme->second);
    EXPECT_DOUBLE_EQ(a.oku(d.duckdb), d.beklenen) << d.ad;
  }
}

// --- Reads and exports of views ------------------------------------------------------------------

TEST(BelgeOturumuOkuma, SayfaVeKonumAdiVerilenGorunumu) {
  auto o = ac(klasor().yaz("kucuk.csv", KUCUK));
  // The arguments are the first position, the count and the view number; the result is record
  // numbers.
  EXPECT_TRUE(o->sayfa(0, 1024, 1).empty());  // no query object yet
  EXPECT_EQ(o->gorunum_konumu(5, 1), std::nullopt);
  const auto elma = std::get<GorunumSonucu>(deger(o->yap(GorunumIstegi{{{1, sorgu::Islem::esit, "elma",
                                                                          turler::Tur::metin}}})));
  const auto sirali = std::get<GorunumSonucu>(
      deger(o->yap(GorunumIstegi{{}, sorgu::Siralama{0, false, turler::Tur::sayi_en}})));
  // With query objects made, a call with no view number still gives nothing.
  EXPECT_TRUE(o->sayfa(0, 10, std::nullopt).empty());
  // Records 1 and 5 are the elma rows; record numbers count the header as record 0.
  EXPECT_EQ(o->sayfa(0, 1024, elma.gorunum_no), (std::vector<std::int64_t>{1, 5}));
  // Starting at position 1 of the elma view leaves only record 5.
  EXPECT_EQ(o->sayfa(1, 10, elma.gorunum_no), (std::vector<std::int64_t>{5}));
  // Gives the record's position within the view, or nullopt when the view leaves it out (record 2
  // is not elma).
  EXPECT_EQ(o->gorunum_konumu(5, elma.gorunum_no), std::optional<std::int64_t>(1));
  EXPECT_EQ(o->gorunum_konumu(2, elma.gorunum_no), std::nullopt);
  // Column 0 descending gives ids 4, 3, 2, 1, which are records 5, 4, 2, 1.
  EXPECT_EQ(o->sayfa(0, 10, sirali.gorunum_no), (std::vector<std::int64_t>{5, 4, 2, 1}));
  EXPECT_EQ(o->gorunum_konumu(5, sirali.gorunum_no), std::optional<std::int64_t>(0));
  o->kapat();
  // After closing, even a view that existed reads as empty.
  EXPECT_TRUE(o->sayfa(0, 10, sirali.gorunum_no).empty());
}

TEST(BelgeOturumuDisari, SiraliIlkGecisteIptalHedefeDokunmaz) {
  // Opened with the default encoding, unlike the cp1254 sessions above.
  auto o = ac(buyuk_dosya());
  ASSERT_EQ(hata(o->yap(GorunumIstegi{{}, sorgu::Siralama{0, false, turler::Tur::sayi_en}})), nullptr);
  const auto hedef = klasor().yaz("sirali_hedef.csv", "eski");
  double en_cok = -1;
  std::atomic<bool> iptal{false};
  const auto s = izle(*o, CsvIstegi{Kapsam::SIRALI, hedef.string(), {}}, [&] { return iptal.load(); }, [&] {
    en_cok = std::max(en_cok, o->ilerleme());
    if (o->calisan()) iptal = true;
  });
  // The cancel lands before progress reaches half.
  EXPECT_LT(en_cok, 50.0);
  ASSERT_NE(hata(s), nullptr);
  EXPECT_EQ(hata(s)->kod, orvantis::hata::Kod::iptal);
  // A plain cancel with no detail.
  EXPECT_EQ(hata(s)->ayrinti, "");
  // The old bytes of the target stay in place when the job is cancelled.
  EXPECT_EQ(GeciciKlasor::oku(hedef), "eski");
  // No "kova_" entries are left behind.
  EXPECT_TRUE(gecici_girdiler("kova_").empty());
  o->kapat();
}

// --- Search --------------------------------------------------------------------------------------

using test::ARAMA;

TEST(BelgeOturumuArama, DosyaKipindeSatirVeKenarlar) {
  auto o = ac(klasor().yaz("arama.csv", ARAMA));
  struct Durum {
    std::int64_t kayit, sutun;
    bool ileri;
    std::optional<Hucre> beklenen;
  };
  const std::vector<Durum> durumlar = {
      {3, 2, true, Hucre{4, 1}},  // record 5 is row 4
      {0, arama::SUTUN_SONU, true, Hucre{2, 2}},
      {5, arama::SUTUN_BASI, false, Hucre{2, 2}},
      {6, 2, true, std::nullopt},   // from the last field of the last record
      {1, 0, false, std::nullopt},  // from the first field of the first data record
      {3, 2, false, std::nullopt},
  };
  for (std::size_t i = 0; i < durumlar.size(); ++i) {
    const auto& d = durumlar[i];
    // Fields are the text, the flag in the second place, the direction, then the start record and
    // column; a miss is nullopt, and the loop index is streamed to name the failing case.
    EXPECT_EQ(o->ara({"hedef", false, d.ileri, d.kayit, d.sutun}), d.beklenen) << i;
  }
  // With the second field true the upper-case query finds nothing, where the lower-case query with
  // false finds cells above.
  EXPECT_EQ(o->ara({"HEDEF", true, true, 0, 0}), std::nullopt);
  // View mode without a query object searches in file order.
  EXPECT_EQ(o->ara({"hedef", false, true, 0, 0, true}), (Hucre{2, 2}));
  // A cancelled search finds nothing.
  EXPECT_EQ(o->ara({"hedef", false, true, 0, 0}, [] { return true; }), std::nullopt);
  o->kapat();
}

TEST(BelgeOturumuArama, SuzulmusVeSiraliGorunumde) {
  auto o = ac(klasor().yaz("arama.csv", ARAMA));
  // Record 3 is filtered out.
  const auto g1 = std::get<GorunumSonucu>(
      deger(o->yap(GorunumIstegi{{{1, sorgu::Islem::esit, "hedef", turler::Tur::metin}}})));
  // Searching the filtered view by its number gives view positions: row 0 of g1 is the first
  // match.
  EXPECT_EQ(o->ara({"hedef", false, true, 0, 0, true, g1.gorunum_no}), (Hucre{0, 1}));
  const auto g2 =
      std::get<GorunumSonucu>(deger(o->yap(GorunumIstegi{{}, sorgu::Siralama{0, false, turler::Tur::sayi_en}})));
  // The sorted view is searched in its own row order.
  EXPECT_EQ(o->ara({"hedef", false, true, 0, 0, true, g2.gorunum_no}), (Hucre{3, 2}));  // record 3, fourth from top
  // The earlier view, named, is still searched in its own order.
  EXPECT_EQ(o->ara({"hedef", false, true, 0, 0, true, g1.gorunum_no}), (Hucre{0, 1}));
  o->kapat();
}

}  // namespace
}  // namespace orvantis::belge_oturumu
