// The SQL result model and the query thread over a real locked session.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <filesystem>

#include "ortak/gecici_klasor.h"
#include "orvantis/arayuz/metinler.h"
#include "orvantis/arayuz/sql_penceresi.h"
#include "orvantis/diller.h"

namespace sp = orvantis::sql_penceresi;
namespace sql = orvantis::sql;
using orvantis::test::GeciciKlasor;

namespace {

// Each test gets its own temporary folder holding a two-row, semicolon-separated file, with the
// interface in English; TearDown sets English again and drops the folder override so no later test
// inherits a language or folder from this one.
class SqlModeliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Language files are read from the source tree under ORVANTIS_KAYNAK, not from an installed
    // copy.
    orvantis::diller::klasor_ayarla(std::filesystem::path(ORVANTIS_KAYNAK) / "orvantis" / "diller");
    orvantis::diller::ayarla_dil("en");
    // The header row plus two records means that SELECT * FROM veri yields the columns ad and
    // tutar over exactly 2 rows, as TheQueryThreadEndsInOneSignal expects.
    dosya_ = k_.yaz("veri.csv", "ad;tutar\nx;1\ny;2\n");
  }
  void TearDown() override {
    orvantis::diller::ayarla_dil("en");
    orvantis::diller::klasor_ayarla(std::nullopt);
  }

  // Opens a session over the fixture's file with the given column names and types, spilling into
  // k_/"sql"; the memory limit is 256MB unless a test passes less, as OutOfMemoryIsYer does with
  // 64MB.
  sp::Oturum oturum(const std::string& bellek = "256MB") {
    return sp::oturum_ac(dosya_, ";", true, false, {"ad", "tutar"},
                         {orvantis::turler::Tur::metin, orvantis::turler::Tur::sayi_en}, k_ / "sql", 2, bellek);
  }

  // Declared before dosya_, so the folder exists before the file path is written into it.
  GeciciKlasor k_;
  std::filesystem::path dosya_;
};

// Waits for the statement's one outcome; returns (kod, detail, the sentence the window shows)
// for an error, ("", "", "") for a result.
struct Sinyal {
  // Set only when the statement produced a result; the three texts stay empty in that case.
  std::optional<sql::SqlSonucu> sonuc;
  // kod is the error code's text, metin the raw detail and cumle the SQL-area sentence built from
  // the whole error.
  QString kod, metin, cumle;
};
Sinyal calistir(const sp::Oturum& o, const std::string& metin) {
  // Declared before the worker, so the receiver outlives it and no output reaches a destroyed
  // context.
  QObject alici;
  std::vector<sp::SqlCikti> gelen;
  auto is = std::make_unique<sp::SqlIsi>(o, metin, &alici, [&](sp::SqlCikti c) { gelen.push_back(std::move(c)); });
  is->baslat();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !gelen.empty(); }, 60000));
  // The extra 20 ms gives a second, unwanted output the time to arrive, so the size check below
  // can catch it.
  QTest::qWait(20);
  EXPECT_EQ(gelen.size(), 1u);
  Sinyal s;
  if (!gelen.empty()) {
    // A result and an error exclude each other in the variant, so only one of the two branches
    // fills the Sinyal.
    if (const auto* r = std::get_if<sql::SqlSonucu>(&gelen[0].sonuc)) s.sonuc = *r;
    if (const auto* h = std::get_if<orvantis::is_sonucu::Hata>(&gelen[0].sonuc)) {
      s.kod = QString::fromStdString(std::string(orvantis::hata::kod_metni(h->kod)));
      s.metin = QString::fromStdString(h->ayrinti);
      s.cumle = orvantis::metinler::hata_metni(orvantis::metinler::HataAlani::sql, *h);
    }
  }
  // The output can come before the thread has finished, so the thread is waited for separately,
  // for up to 10 s.
  EXPECT_TRUE(is->bekle(std::chrono::seconds(10)));
  return s;
}

TEST_F(SqlModeliTest, PagesAreReadOnDemandAndTheCacheIsEmptiedWholeOnThe66thPage) {
  auto o = oturum();
  struct Durum {
    std::int64_t satir;
    std::int64_t okunan;
    bool var;
    std::int64_t deger;
  };
  // Each case builds a fresh model, so the cache holds at most the one page that the read touched.
  // The cases put a page boundary at row 512: rows 511 and 512 fall on different pages. A read at
  // or past rowCount, such as row 1000 of 1000 rows or row 512 of 512 rows, returns null and
  // caches nothing.
  for (const Durum d :
       {Durum{0, 0, false, 0}, Durum{1000, 511, true, 511}, Durum{1000, 512, true, 512}, Durum{1000, 999, true, 999},
        Durum{1000, 1000, false, 0}, Durum{512, 511, true, 511}, Durum{512, 512, false, 0}}) {
    SCOPED_TRACE(d.satir);
    SCOPED_TRACE(d.okunan);
    // The session keeps the result and the model pages through it on demand, so rowCount is known
    // before any row is read.
    const auto s = o->calistir("SELECT range AS n FROM range(" + std::to_string(d.satir) + ")");
    sp::SqlModeli m(o.get(), s);
    EXPECT_EQ(m.rowCount(), d.satir);
    EXPECT_EQ(m.columnCount(), 1);
    const sql::Deger* v = m.deger(d.okunan, 0);
    ASSERT_EQ(v != nullptr, d.var);
    if (v) {
      EXPECT_EQ(std::get<std::int64_t>(*v), d.deger);
    }
    EXPECT_EQ(m.onbellekteki_sayfa(), d.var ? 1u : 0u);
  }

  // 1,000 rows: the last page holds 488 rows.
  const auto s = o->calistir("SELECT range AS n FROM range(1000)");
  sp::SqlModeli m(o.get(), s);
  EXPECT_NE(m.deger(512 + 487, 0), nullptr);
  // Column 1 does not exist in this single-column result, so the read is out of range and returns
  // null.
  EXPECT_EQ(m.deger(0, 1), nullptr);

  // Exactly 66 pages, so one read per page can fill the cache and then force the reset.
  const auto buyuk = o->calistir("SELECT range AS n FROM range(" + std::to_string(66 * sp::SAYFA) + ")");
  sp::SqlModeli b(o.get(), buyuk);
  // Offset 3 inside each page reads one row from each of the first 65 pages, which fills the cache
  // one page at a time.
  for (std::int64_t p = 0; p < 65; ++p) ASSERT_NE(b.deger(p * sp::SAYFA + 3, 0), nullptr);
  EXPECT_EQ(b.onbellekteki_sayfa(), 65u);
  EXPECT_EQ(std::get<std::int64_t>(*b.deger(7, 0)), 7);  // a hit reads nothing
  EXPECT_EQ(b.onbellekteki_sayfa(), 65u);
  // The 66th page does not evict a single page: the whole cache is emptied and only the new page
  // stays, so the count drops from 65 to 1.
  const sql::Deger* son = b.deger(65 * sp::SAYFA + 1, 0);
  ASSERT_NE(son, nullptr);
  EXPECT_EQ(std::get<std::int64_t>(*son), 65 * sp::SAYFA + 1);
  EXPECT_EQ(b.onbellekteki_sayfa(), 1u);
  // Vertical headers number rows from 1, so row 0 shows 1 and row 41 shows 42.
  EXPECT_EQ(b.headerData(0, Qt::Vertical).toLongLong(), 1);
  EXPECT_EQ(b.headerData(41, Qt::Vertical).toLongLong(), 42);
  EXPECT_EQ(b.headerData(0, Qt::Horizontal).toString(), "n");
}

TEST_F(SqlModeliTest, DisplayTextAndAlignmentOfEachKindInTurkishAndEnglish) {
  auto o = oturum();
  struct Durum {
    const char* ifade;
    const char* tr;
    const char* en;
    bool sag;
  };
  // NULL shows as empty text. Booleans, dates and timestamps look the same in both languages.
  // Numbers take the language's grouping and decimal mark and drop trailing zeros, so 12.50 shows
  // as 12,5 or 12.5 and -0.00 as 0. A line feed becomes a space, U+23CE and a space, while a lone
  // carriage return and leading or trailing spaces are kept.
  const Durum durumlar[] = {
      {"NULL", "", "", false},
      {"TRUE", "TRUE", "TRUE", false},
      {"FALSE", "FALSE", "FALSE", false},
      {"1234567", "1.234.567", "1,234,567", true},
      {"-42::BIGINT", "-42", "-42", true},
      {"12.50::DECIMAL(6,2)", "12,5", "12.5", true},
      {"0.1::DOUBLE", "0,1", "0.1", true},
      {"1234.5::DOUBLE", "1.234,5", "1,234.5", true},
      {"(2::HUGEINT ** 70)::HUGEINT", "1.180.591.620.717.411.303.424", "1,180,591,620,717,411,303,424", true},
      // Every digit a number holds is shown, in fixed notation up to 10^21.
      {"5752460000000000::DOUBLE", "5.752.460.000.000.000", "5,752,460,000,000,000", true},
      {"48382261.8123456::DOUBLE", "48.382.261,8123456", "48,382,261.8123456", true},
      {"0.1::DOUBLE + 0.2::DOUBLE", "0,30000000000000004", "0.30000000000000004", true},
      {"-1e300::DOUBLE", "-1E+300", "-1E+300", true},
      {"123456789012.345678::DECIMAL(18,6)", "123.456.789.012,345678", "123,456,789,012.345678", true},
      {"-49996.96370::DECIMAL(18,5)", "-49.996,9637", "-49,996.9637", true},
      {"-0.00::DECIMAL(4,2)", "0", "0", true},
      {"DATE '2024-03-05'", "2024-03-05", "2024-03-05", false},
      {"TIMESTAMP '2024-03-05 06:07:08'", "2024-03-05 06:07:08", "2024-03-05 06:07:08", false},
      {"TIMESTAMP '2024-03-05 06:07:08.000123'", "2024-03-05 06:07:08.000123", "2024-03-05 06:07:08.000123", false},
      {"'iki' || chr(10) || 'satır'", "iki \u23CE satır", "iki \u23CE satır", false},
      {"'a' || chr(13) || chr(10) || 'b'", "a\r \u23CE b", "a\r \u23CE b", false},
      {"'  boşluk '", "  boşluk ", "  boşluk ", false},
  };
  // A new model is built for each case after the language is set, so each expectation sees that
  // language.
  for (const char* dil : {"tr", "en"}) {
    orvantis::diller::ayarla_dil(dil);
    for (const Durum& d : durumlar) {
      SCOPED_TRACE(std::string(dil) + " " + d.ifade);
      const auto s = o->calistir(std::string("SELECT ") + d.ifade + " AS d");
      sp::SqlModeli m(o.get(), s);
      const QModelIndex i = m.index(0, 0);
      EXPECT_EQ(m.data(i).toString().toStdString(), std::string(dil) == "tr" ? d.tr : d.en);
      // Only numeric kinds return an alignment, right and vertically centred; every other kind
      // leaves the role invalid so the view falls back to its default.
      const QVariant hiza = m.data(i, Qt::TextAlignmentRole);
      if (d.sag)
        EXPECT_EQ(hiza.toInt(), static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
      else
        EXPECT_FALSE(hiza.isValid());
      EXPECT_FALSE(m.data(i, Qt::ToolTipRole).isValid());
    }
  }
}

TEST_F(SqlModeliTest, APageThatCannotBeReadShowsEmptyCellsAndIsNotReadAgain) {
  auto o = oturum();
  const auto s = o->calistir("SELECT range AS n FROM range(2000)");
  sp::SqlModeli m(o.get(), s);
  EXPECT_EQ(m.data(m.index(0, 0)).toString(), "0");
  // Dropping _sonuc takes away the table the model pages from, so the next uncached page cannot be
  // read.
  o->calistir("DROP TABLE _sonuc");
  // Row 600 lies on the second page, which is not cached yet, so its read fails: the text is empty
  // and no alignment is given.
  EXPECT_EQ(m.data(m.index(600, 0)).toString(), "");
  EXPECT_FALSE(m.data(m.index(600, 0), Qt::TextAlignmentRole).isValid());
  // Running the query again brings _sonuc back with the same rows.
  o->calistir("SELECT range AS n FROM range(2000)");
  // Remembered until the model is replaced, even once the table is back.
  EXPECT_EQ(m.data(m.index(601, 0)).toString(), "");
  // Row 1 is on the first page, cached before the drop, so it still shows.
  EXPECT_EQ(m.data(m.index(1, 0)).toString(), "1");
}

TEST_F(SqlModeliTest, WhileReadingIsHeldOnlyCachedPagesShow) {
  auto o = oturum();
  const auto s = o->calistir("SELECT range AS n FROM range(2000)");
  sp::SqlModeli m(o.get(), s);
  EXPECT_EQ(m.data(m.index(3, 0)).toString(), "3");
  // While reading is held, cached pages still answer: row 4 shares page 0 with row 3. Row 1500 is
  // not cached, so it shows empty.
  m.okumayi_tut(true);
  EXPECT_EQ(m.data(m.index(4, 0)).toString(), "4");
  EXPECT_EQ(m.data(m.index(1500, 0)).toString(), "");
  m.okumayi_tut(false);
  // Once the hold is released, the page is read and the value shows with English grouping.
  EXPECT_EQ(m.data(m.index(1500, 0)).toString(), "1,500");
}

TEST_F(SqlModeliTest, TheQueryThreadEndsInOneSignal) {
  auto o = oturum();
  struct Durum {
    std::string metin;
    const char* kod;
    bool komut;
  };
  // A SELECT and a CREATE succeed, and only the CREATE is marked as a command. Two statements, or
  // a comment with no statement, end in tek_ifade. A syntax error and a COPY, which the window
  // refuses, both end in sorgu.
  const Durum durumlar[] = {
      {"SELECT * FROM veri", "", false},
      {"CREATE TABLE t AS SELECT 1 AS a", "", true},
      {"SELECT 1; SELECT 2", "tek_ifade", false},
      {"-- nothing but a comment", "tek_ifade", false},
      {"SELEC 1", "sorgu", false},
      {"COPY veri TO '" + (k_ / "cikti.csv").string() + "'", "sorgu", false},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.metin);
    const Sinyal s = calistir(o, d.metin);
    EXPECT_EQ(s.kod.toStdString(), d.kod);
    // An empty expected code marks a case that must succeed.
    if (!*d.kod) {
      ASSERT_TRUE(s.sonuc);
      EXPECT_EQ(s.sonuc->komut, d.komut);
      if (!d.komut) {
        EXPECT_EQ(s.sonuc->sutunlar, (std::vector<std::string>{"ad", "tutar"}));
        EXPECT_EQ(s.sonuc->satir, 2);
      }
    } else if (std::string(d.kod) == "sorgu") {
      // DuckDB's message, or the window's own words for a refused statement.
      EXPECT_NE(s.cumle, orvantis::metinler::D("sql.hata.sorgu", {{"metin", ""}}));
      EXPECT_FALSE(s.cumle.contains('\n'));
    } else {
      // The tek_ifade refusal carries no detail text.
      EXPECT_TRUE(s.metin.isEmpty());
    }
  }
  // The COPY was refused rather than run, so no file was written.
  EXPECT_FALSE(std::filesystem::exists(k_ / "cikti.csv"));
}

TEST_F(SqlModeliTest, AnyOtherFailureEndsInDiger) {
  auto o = oturum();
  // A session closed under the statement fails with an error of no SQL code.
  o->kapat();
  const Sinyal s = calistir(o, "SELECT 1");
  EXPECT_EQ(s.kod, "diger");
  EXPECT_TRUE(s.metin.isEmpty());
}

TEST_F(SqlModeliTest, OutOfMemoryIsYer) {
  auto o = oturum("64MB");
  // A list of 100,000,000 integers does not fit in the 64MB limit.
  const Sinyal s = calistir(o, "SELECT list(range) FROM range(100000000)");
  EXPECT_EQ(s.kod, "yer");
  EXPECT_TRUE(s.metin.isEmpty());
}

TEST_F(SqlModeliTest, ALongStatementIsCancelled) {
  auto o = oturum();
  QObject alici;
  std::vector<sp::SqlCikti> gelen;
  // This count is large enough that the statement is still running when the cancel arrives.
  auto is = std::make_unique<sp::SqlIsi>(o, "SELECT count(*) FROM range(100000000000) a", &alici,
                                         [&](sp::SqlCikti c) { gelen.push_back(std::move(c)); });
  is->baslat();
  QTest::qWait(300);
  EXPECT_FALSE(is->bitti_mi());
  // Cancelling goes through the session, not through the worker object.
  o->iptal();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !gelen.empty(); }, 20000));
  ASSERT_TRUE(std::holds_alternative<orvantis::is_sonucu::Hata>(gelen.at(0).sonuc));
  EXPECT_EQ(std::get<orvantis::is_sonucu::Hata>(gelen[0].sonuc).kod, orvantis::hata::Kod::iptal);
  // The error's code is iptal, and iptal() also reports it as a cancel.
  EXPECT_TRUE(std::get<orvantis::is_sonucu::Hata>(gelen[0].sonuc).iptal());
  EXPECT_TRUE(is->bekle(std::chrono::seconds(10)));
}

TEST_F(SqlModeliTest, TheLastOwnerClosesTheSessionAndRemovesItsFolder) {
  auto o = oturum();
  const auto klasor = k_ / "sql";
  ASSERT_TRUE(std::filesystem::exists(klasor));
  QObject alici;
  // The callback ignores the output: this test watches only the folder.
  auto is = std::make_unique<sp::SqlIsi>(o, "SELECT count(*) FROM range(100000000000) a", &alici, [](sp::SqlCikti) {});
  is->baslat();
  QTest::qWait(200);
  // The object goes while its statement runs: the thread keeps the session.
  is.reset();
  // Cancelling lets the thread finish. After o.reset() the thread holds the last reference, so its
  // end closes the session and removes k_/"sql".
  o->iptal();
  o.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(klasor); }, 20000));
}

}  // namespace
