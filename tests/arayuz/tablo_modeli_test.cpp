// The table model over a real document: one-line form, roles, headers, both orders, the two
// caches with their limits, and reads that fail.
#include "orvantis/arayuz/tablo_modeli.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/belge.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"

namespace fs = std::filesystem;
using orvantis::belge::Belge;
using orvantis::tablo_modeli::TabloModeli;
using orvantis::tablo_modeli::tek_satir;

namespace {

// One temporary folder per process, shared by every test and kept until exit.
orvantis::test::GeciciKlasor& klasor() {
  static orvantis::test::GeciciKlasor k;
  return k;
}

fs::path log_yolu() { return klasor() / "gunluk" / "orvantis.log"; }

// Reopens the log at each call, counting the lines that contain parca. gunluk::get() is called
// before reading.
int log_satiri(std::string_view parca) {
  orvantis::gunluk::get();
  std::ifstream f(log_yolu());
  int n = 0;
  for (std::string s; std::getline(f, s);) n += s.find(parca) != std::string::npos;
  return n;
}

// Runs before any test. It sends the log into the shared folder and loads Turkish, which the
// expected "Sütun N" names and type tooltips depend on.
struct Ortam : ::testing::Environment {
  void SetUp() override {
    orvantis::gunluk::kur(klasor() / "gunluk");
    orvantis::diller::klasor_ayarla(fs::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    orvantis::diller::ayarla_dil("tr");
  }
  // The log stays open for the process: closed here, before its folder goes at exit, since
  // Windows keeps the name of an open file that was deleted until it is closed.
  void TearDown() override { orvantis::gunluk::kapat(); }
};
// gtest takes ownership of the Ortam. Keeping the result in a namespace-scope variable makes
// registration happen before the tests run.
const auto* ortam = ::testing::AddGlobalTestEnvironment(new Ortam);

// A document over `icerik`, indexed to the end.
std::unique_ptr<Belge> belge_ac(const std::string& ad, const std::string& icerik, bool baslik = true) {
  // Passes the three optional arguments as nullopt and sets the header flag from baslik. EXPECT is
  // used instead of ASSERT because the function returns a value.
  auto b = std::make_unique<Belge>(klasor().yaz(ad, icerik), std::nullopt, std::nullopt, std::nullopt, baslik);
  QSignalSpy bitti(b.get(), &Belge::dizin_bitti);
  b->dizini_baslat();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bitti.isEmpty(); }, 20000));
  return b;
}

// The view of a sort on column `sutun`, set on the model.
void sirala(Belge& b, TabloModeli& m, std::int64_t sutun, orvantis::turler::Tur tur) {
  // If is_bitti arrived during gorunum_iste, count() is already non-zero and no wait happens.
  // Otherwise it waits up to 60 s. The Siralama has true as its second field.
  QSignalSpy bitti(&b, &Belge::is_bitti);
  b.gorunum_iste({}, orvantis::sorgu::Siralama{sutun, true, tur});
  ASSERT_TRUE(bitti.count() > 0 || bitti.wait(60000));
  const auto s = std::get<orvantis::belge::GorunumSonucu>(bitti.front().at(1).value<orvantis::belge::IsSonucu>());
  m.gorunum_kur(s.satir);
}

QString q(const char* s) { return QString::fromUtf8(s); }
QVariant goster(TabloModeli& m, int r, int c, int rol = Qt::DisplayRole) { return m.data(m.index(r, c), rol); }

// The header's fifth name is two spaces, which leaves a "Sütun 5" fallback. The first record has a
// quoted two-line field. The last record has only three fields.
const char* const TURKCE =
    "ad;tutar;tarih;not;  \n"
    "Şule Işık;1.234,56;01.02.2024;\"iki\nsatır\"\n"
    "Ömer;-7,5;31.12.2023;kısa\n"
    "İpek;12;15.06.2024\n";

}  // namespace

// CR, LF and CRLF each become one " ⏎ " mark; "\n\r" gives two. Output stops at 500 characters,
// not bytes: a 4-byte emoji counts once. Longer input is cut and gets "…". Example: 249 x, a mark
// (3) and 248 y make 500. After 499 x, only the mark's leading space fits. A newline just past 500
// x still counts as cut.
TEST(TekSatir, Durumlar) {
  const std::string m = " \u23CE ";
  const std::string k = "\u2026";
  const struct {
    std::string girdi, beklenen;
  } durumlar[] = {
      {"", ""},
      {"a\r\nb", "a" + m + "b"},
      {"a\nb", "a" + m + "b"},
      {"a\rb", "a" + m + "b"},
      {"a\n\rb", "a" + m + m + "b"},
      {std::string(500, 'x'), std::string(500, 'x')},
      {std::string(501, 'x'), std::string(500, 'x') + k},
      {std::string(249, 'x') + "\n" + std::string(249, 'y'), std::string(249, 'x') + m + std::string(248, 'y') + k},
      {std::string(499, 'x') + "\n", std::string(499, 'x') + " " + k},
      {std::string(500, 'x') + "\n", std::string(500, 'x') + k},
      {"\xF0\x9F\x98\x80" + std::string(499, 'x'), "\xF0\x9F\x98\x80" + std::string(499, 'x')},
      {std::string(499, 'x') + "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", std::string(499, 'x') + "\xF0\x9F\x98\x80" + k},
      {std::string(20, 'x') + "\xC3\xBC", std::string(20, 'x') + "\xC3\xBC"},
  };
  for (const auto& d : durumlar) {
    EXPECT_EQ(tek_satir(d.girdi), d.beklenen) << d.girdi.size();
    EXPECT_EQ(tek_satir(QString::fromStdString(d.girdi)), QString::fromStdString(d.beklenen)) << d.girdi.size();
  }
  // A 60 MB field costs one pass over 501 characters.
  const std::string dev(60u << 20, 'z');
  // 60u << 20 is 60 MiB. The result is 500 bytes of z plus the 3 UTF-8 bytes of "…".
  EXPECT_EQ(tek_satir(dev).size(), 500 + k.size());
}

// A tooltip appears only for the two-line value, not for the plain name or an empty field. Only
// the number column is right-aligned. EditRole is not answered. Header tooltips name the column
// type through language keys. Labels are 1-based. With a header line, kayit_no(0) is 1.
TEST(TabloModeli, TurkceDosyaRollerVeBasliklar) {
  auto b = belge_ac("turkce.csv", TURKCE);
  TabloModeli m(*b);
  ASSERT_EQ(m.rowCount(), 3);
  ASSERT_EQ(m.columnCount(), 5);
  EXPECT_EQ(m.rowCount(m.index(0, 0)), 0);
  EXPECT_EQ(m.columnCount(m.index(0, 0)), 0);
  EXPECT_EQ(goster(m, 0, 0).toString(), q("Şule Işık"));
  EXPECT_EQ(goster(m, 0, 3).toString(), q("iki ⏎ satır"));
  EXPECT_EQ(goster(m, 0, 3, Qt::ToolTipRole).toString(), q("iki\nsatır"));
  EXPECT_FALSE(goster(m, 0, 0, Qt::ToolTipRole).isValid());
  // A record with fewer fields: "" in display, copy and no tooltip.
  EXPECT_EQ(goster(m, 2, 3).toString(), "");
  EXPECT_EQ(m.hucre(2, 4), "");
  EXPECT_FALSE(goster(m, 2, 4, Qt::ToolTipRole).isValid());
  EXPECT_EQ(goster(m, 0, 1, Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_FALSE(goster(m, 0, 2, Qt::TextAlignmentRole).isValid());
  EXPECT_FALSE(goster(m, 0, 0, Qt::TextAlignmentRole).isValid());
  EXPECT_EQ(m.sag_hizali(), (std::vector<bool>{false, true, false, false, false}));
  EXPECT_FALSE(goster(m, 0, 0, Qt::EditRole).isValid());
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "ad");
  EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), q("Sütun 5"));
  EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(),
            QString::fromStdString(orvantis::diller::D("tur.sayi_tr")));
  EXPECT_EQ(m.headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
            QString::fromStdString(orvantis::diller::D("tur.tarih_tr")));
  EXPECT_EQ(m.headerData(0, Qt::Vertical).toLongLong(), 1);
  EXPECT_EQ(m.headerData(2, Qt::Vertical).toLongLong(), 3);
  EXPECT_FALSE(m.headerData(0, Qt::Vertical, Qt::ToolTipRole).isValid());
  EXPECT_EQ(m.kayit_no(0), 1);
  EXPECT_EQ(m.en_buyuk_satir_no(), 3);
  EXPECT_FALSE(m.gorunum_var());
}

TEST(TabloModeli, SutunAdlari) {
  // Surrounding spaces in a name are kept, and a two-line name is flattened. A name of a control
  // character and a space, and a missing fifth name, both fall back to "Sütun N".
  auto b = belge_ac("adlar.csv", " a ;\"x\ny\";b;\x1f \n1;2;3;4;5\n");
  TabloModeli m(*b);
  EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), " a ");
  EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), q("x ⏎ y"));
  EXPECT_EQ(m.headerData(3, Qt::Horizontal).toString(), q("Sütun 4"));
  EXPECT_EQ(m.headerData(4, Qt::Horizontal).toString(), q("Sütun 5"));
  // Without a header line, kayit_no(0) is 0 while the row label is still 1, and every column gets
  // a fallback name.
  auto c = belge_ac("baslksiz.csv", "1;2\n3;4\n", false);
  TabloModeli n(*c);
  EXPECT_EQ(n.rowCount(), 2);
  EXPECT_EQ(n.kayit_no(0), 0);
  EXPECT_EQ(n.headerData(0, Qt::Vertical).toLongLong(), 1);
  EXPECT_EQ(n.headerData(0, Qt::Horizontal).toString(), q("Sütun 1"));
  EXPECT_EQ(goster(n, 0, 0).toString(), "1");
}

// A 60-character value has no tooltip and a 61-character one has. The two-line "a\nb" shows its
// raw text. 59 characters ending in a carriage return get none. 2001 characters become a
// 2000-character tooltip and a 500-character display, each with "…".
TEST(TabloModeli, IpucuSinirlari) {
  const std::string a60(60, 'a'), a61(61, 'a'), a2001(2001, 'b');
  auto b = belge_ac("ipucu.csv",
                    "x\n" + a60 + "\n" + a61 + "\n\"a\nb\"\n\"" + std::string(59, 'c') + "\r\"\n" + a2001 + "\n");
  TabloModeli m(*b);
  ASSERT_EQ(m.rowCount(), 5);
  EXPECT_FALSE(goster(m, 0, 0, Qt::ToolTipRole).isValid());
  EXPECT_EQ(goster(m, 1, 0, Qt::ToolTipRole).toString().size(), 61);
  EXPECT_EQ(goster(m, 2, 0, Qt::ToolTipRole).toString(), "a\nb");
  EXPECT_FALSE(goster(m, 3, 0, Qt::ToolTipRole).isValid());
  EXPECT_EQ(goster(m, 4, 0, Qt::ToolTipRole).toString(), QString(2000, 'b') + q("…"));
  EXPECT_EQ(goster(m, 4, 0).toString(), QString(500, 'b') + q("…"));
}

// Both an empty file and a header-only file give no rows, a largest label of 0, and no
// rowsInserted from dizini_izle.
TEST(TabloModeli, BosVeYalnizBaslikDosyalari) {
  for (const char* icerik : {"", "a;b\n"}) {
    auto b = belge_ac("bos.csv", icerik);
    TabloModeli m(*b);
    QSignalSpy eklendi(&m, &TabloModeli::rowsInserted);
    m.dizini_izle();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.en_buyuk_satir_no(), 0);
    EXPECT_EQ(eklendi.count(), 0);
  }
}

// The model is built before indexing, so it starts at 0 rows. After the whole pass, one
// dizini_izle emits a single insert of rows 0–299. A repeat emits nothing.
TEST(TabloModeli, DizinIlerleyinceTekEkleme) {
  std::string icerik = "a\n";
  for (int i = 0; i < 300; ++i) icerik += std::to_string(i) + "\n";
  auto b = std::make_unique<Belge>(klasor().yaz("ilerle.csv", icerik));
  TabloModeli m(*b);
  EXPECT_EQ(m.rowCount(), 0);
  QSignalSpy bitti(b.get(), &Belge::dizin_bitti);
  b->dizini_baslat();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !bitti.isEmpty(); }, 20000));
  QSignalSpy eklendi(&m, &TabloModeli::rowsInserted);
  m.dizini_izle();
  ASSERT_EQ(eklendi.count(), 1);
  EXPECT_EQ(eklendi.front().at(1).toInt(), 0);
  EXPECT_EQ(eklendi.front().at(2).toInt(), 299);
  m.dizini_izle();
  EXPECT_EQ(eklendi.count(), 1);
  EXPECT_EQ(goster(m, 299, 0).toString(), "299");
}

// Each uncached read stores a batch of 256 rows: row 3 brings the count to 256, row 300 to 512.
// Reading every 256th row up to 20599 would need about 81 batches, but the count stops at 20000.
TEST(TabloModeli, PartiVeSatirOnbellegiSiniri) {
  std::string icerik = "a\n";
  for (int i = 0; i < 20600; ++i) icerik += std::to_string(i) + "\n";
  auto b = belge_ac("yirmibin.csv", icerik);
  TabloModeli m(*b);
  EXPECT_EQ(goster(m, 3, 0).toString(), "3");
  EXPECT_EQ(m.onbellekteki_satir(), 256u);
  EXPECT_EQ(goster(m, 300, 0).toString(), "300");
  EXPECT_EQ(m.onbellekteki_satir(), 512u);
  for (int r = 512; r < 20600; r += 256) goster(m, r, 0);
  EXPECT_EQ(m.onbellekteki_satir(), 20000u);
  // The first rows read went first, even though row 3 was asked for again in between; the
  // next read of row 0 stores its batch again at the end.
  EXPECT_EQ(goster(m, 0, 0).toString(), "0");
  EXPECT_EQ(m.onbellekteki_satir(), 20000u);
  EXPECT_EQ(goster(m, 20599, 0).toString(), "20599");
}

TEST(TabloModeli, SiraliGorunumEtiketleriVeSayfalar) {
  std::string icerik = "no;deger\n";
  // Values (i * 7) mod 1500 are a permutation: ascending order is known.
  for (int i = 0; i < 1500; ++i) icerik += std::to_string(i) + ";" + std::to_string((i * 7) % 1500) + "\n";
  auto b = belge_ac("sirali.csv", icerik);
  TabloModeli m(*b);
  QSignalSpy sifir(&m, &TabloModeli::modelReset);
  sirala(*b, m, 1, orvantis::turler::Tur::sayi_en);
  EXPECT_EQ(sifir.count(), 1);
  ASSERT_TRUE(m.gorunum_var());
  ASSERT_EQ(m.rowCount(), 1500);
  for (int j : {0, 1, 2, 1023, 1024, 1499}) {
    int i = 0;
    while ((i * 7) % 1500 != j) ++i;
    EXPECT_EQ(m.headerData(j, Qt::Vertical).toLongLong(), i + 1) << j;
    EXPECT_EQ(goster(m, j, 1).toString(), QString::number(j)) << j;
    EXPECT_EQ(m.kayit_no(j), i + 1);
  }
  // Rows 0–1023 fall in one 1024-row page and rows 1024–1499 in the next, so six reads fill two
  // pages.
  EXPECT_EQ(m.onbellekteki_sayfa(), 2u);
  EXPECT_EQ(m.en_buyuk_satir_no(), 1500);
  // Removing the view resets the model a second time, empties both caches and restores file-order
  // labels. gorunum_kur(0) then sets a view with no rows.
  m.gorunumu_kaldir();
  EXPECT_EQ(sifir.count(), 2);
  EXPECT_FALSE(m.gorunum_var());
  EXPECT_EQ(m.onbellekteki_sayfa(), 0u);
  EXPECT_EQ(m.onbellekteki_satir(), 0u);
  EXPECT_EQ(m.headerData(5, Qt::Vertical).toLongLong(), 6);
  m.gorunum_kur(0);
  EXPECT_TRUE(m.gorunum_var());
  EXPECT_EQ(m.rowCount(), 0);
}

// 66 * 1024 records are written with values n down to 1. Sorted ascending, view row j holds value
// j + 1 from file row n - j - 1, so kayit_no is n - j.
TEST(TabloModeli, AltmisBesinciSayfaIlkiniCikarir) {
  std::string icerik = "a\n";
  const int n = 66 * 1024;
  for (int i = 0; i < n; ++i) icerik += std::to_string(n - i) + "\n";
  auto b = belge_ac("sayfalar.csv", icerik);
  TabloModeli m(*b);
  sirala(*b, m, 0, orvantis::turler::Tur::sayi_en);
  // 64 reads fill 64 pages of 1024 rows. Re-reading page 0 adds nothing. Pages 64 and 65 each
  // replace one page, so the count stays 64.
  for (int p = 0; p < 64; ++p) m.kayit_no(p * 1024);
  EXPECT_EQ(m.onbellekteki_sayfa(), 64u);
  m.kayit_no(0);
  EXPECT_EQ(m.onbellekteki_sayfa(), 64u);
  m.kayit_no(64 * 1024);
  EXPECT_EQ(m.onbellekteki_sayfa(), 64u);
  EXPECT_EQ(m.kayit_no(65 * 1024 + 5), n - (65 * 1024 + 5));
  // Smallest value first: view row j holds the record of value j + 1.
  EXPECT_EQ(m.kayit_no(0), n);
}

// 20 records of 4 MiB each. The loop mirrors the expected budget use from row 2: each row costs
// its 4 MiB field plus the digits of its number, up to ONBELLEK_BAYT. At least 15 rows fitting
// means the budget holds 60 MiB or more.
TEST(TabloModeli, BuyukKayitlarBaytSinirinda) {
  const std::size_t dort_mb = 4u << 20;
  std::string icerik = "a;b\n";
  for (int i = 0; i < 20; ++i) icerik += std::to_string(i) + ";" + std::string(dort_mb, char('a' + i)) + "\n";
  auto b = belge_ac("buyuk.csv", icerik);
  TabloModeli m(*b);
  // One read keeps the asked row and the rows after it that the budget holds.
  EXPECT_EQ(goster(m, 2, 0).toString(), "2");
  std::size_t sigan = 0;
  for (std::size_t bayt = 0, r = 2;
       r < 20 && bayt + dort_mb + std::to_string(r).size() <= orvantis::tablo_modeli::ONBELLEK_BAYT; ++r) {
    bayt += dort_mb + std::to_string(r).size();
    ++sigan;
  }
  EXPECT_EQ(m.onbellekteki_satir(), sigan);
  EXPECT_GE(sigan, 15u);
  // Two rounds over every row force repeated eviction and reloading. After each read the cached
  // bytes must stay within the budget.
  for (int tur = 0; tur < 2; ++tur) {
    for (int r = 0; r < 20; ++r) {
      EXPECT_EQ(goster(m, r, 0).toString(), QString::number(r));
      const QString h = m.hucre(r, 1);
      EXPECT_EQ(h.size(), static_cast<qsizetype>(dort_mb));
      EXPECT_EQ(h.front(), QChar('a' + r));
      EXPECT_LE(m.onbellekteki_bayt(), orvantis::tablo_modeli::ONBELLEK_BAYT);
    }
  }
}

// The file is cut to 50 bytes under a finished index. Three reads of row 600, by display and by
// copy, give "" yet add one log line, because the failed batch is cached empty.
TEST(TabloModeli, KisalanDosyaBosHucreBirLogSatiri) {
  std::string icerik = "a;b\n";
  for (int i = 0; i < 1000; ++i) icerik += std::to_string(i) + ";" + std::string(100, 'x') + "\n";
  auto b = belge_ac("kisalan.csv", icerik);
  TabloModeli m(*b);
  fs::resize_file(b->dizin()->yol_yolu(), 50);
  const int once = log_satiri("tablo okunamadi tur=");
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(goster(m, 600, 0).toString(), "");
    EXPECT_EQ(m.hucre(600, 1), "");
  }
  EXPECT_EQ(log_satiri("tablo okunamadi tur="), once + 1);
  // A closed index throws; the batch is cached empty all the same.
  b->dizin()->kapat();
  EXPECT_EQ(goster(m, 900, 1).toString(), "");
  EXPECT_EQ(goster(m, 901, 1).toString(), "");
  EXPECT_EQ(log_satiri("tablo okunamadi tur=system_error"), 1);
}
