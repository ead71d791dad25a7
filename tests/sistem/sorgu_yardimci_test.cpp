// SQL text helpers of the query engine, checked against real DuckDB where their meaning lies
// in what DuckDB makes of them.
#include <duckdb.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/sistem/sorgu.h"

using namespace orvantis;
using namespace orvantis::sorgu;

namespace {

// Each Db is a fresh in-memory DuckDB with one connection; the constructor runs the TRK statement
// once before any test query, and the trk() calls in TrkKatlamasi depend on what it defines.
class Db {
 public:
  Db() {
    duckdb_open(nullptr, &db_);
    duckdb_connect(db_, &con_);
    duckdb_result r;
    duckdb_query(con_, std::string(TRK).c_str(), &r);
    duckdb_destroy_result(&r);
  }
  // Closes the connection before the database it belongs to.
  ~Db() {
    duckdb_disconnect(&con_);
    duckdb_close(&db_);
  }
  // First column of every row as text (none for NULL); throws with DuckDB's message.
  std::vector<std::optional<std::string>> sutun(const std::string& sql, const std::vector<std::string>& p = {}) {
    duckdb_prepared_statement ps;
    // The error text is copied into a std::string before the statement is destroyed, because the
    // pointer belongs to the prepared statement.
    if (duckdb_prepare(con_, sql.c_str(), &ps) == DuckDBError) {
      std::string m = duckdb_prepare_error(ps);
      duckdb_destroy_prepare(&ps);
      throw std::runtime_error(m);
    }
    // DuckDB parameters are numbered from 1, and every value is bound as VARCHAR, so the queries
    // below cast with ?::VARCHAR to state that type explicitly.
    for (size_t i = 0; i < p.size(); ++i) duckdb_bind_varchar(ps, i + 1, p[i].c_str());
    duckdb_result r;
    if (duckdb_execute_prepared(ps, &r) == DuckDBError) {
      std::string m = duckdb_result_error(&r);
      duckdb_destroy_result(&r);
      duckdb_destroy_prepare(&ps);
      throw std::runtime_error(m);
    }
    std::vector<std::optional<std::string>> o;
    // Only column 0 is read. A NULL cell becomes nullopt rather than text, so tests can tell a
    // rejected value from an empty string.
    for (idx_t i = 0; i < duckdb_row_count(&r); ++i) {
      if (duckdb_value_is_null(&r, 0, i)) {
        o.push_back(std::nullopt);
      } else {
        // duckdb_value_varchar returns a string the caller owns. It is copied into the vector
        // first, then released with duckdb_free.
        char* v = duckdb_value_varchar(&r, 0, i);
        o.emplace_back(v);
        duckdb_free(v);
      }
    }
    duckdb_destroy_result(&r);
    duckdb_destroy_prepare(&ps);
    return o;
  }
  // Returns the first row's value. at(0) throws std::out_of_range when the query yields no rows.
  std::optional<std::string> tek(const std::string& sql, const std::vector<std::string>& p = {}) {
    auto s = sutun(sql, p);
    return s.at(0);
  }

 private:
  duckdb_database db_;
  duckdb_connection con_;
};

}  // namespace

// Each single quote is doubled and the whole text is wrapped in quotes, so a'b''c becomes
// 'a''b''''c'. Other characters such as a tab pass through unchanged.
TEST(SorguYardimci, MetinLiterali) {
  EXPECT_EQ(metin(""), "''");
  EXPECT_EQ(metin("a'b''c"), "'a''b''''c'");
  EXPECT_EQ(metin("\t"), "'\t'");
}

// turlu_ifade yields no expression for the plain text type, and one for each of the four number
// and date types.
TEST(SorguYardimci, TurluIfadeMetinTuruIcinYok) {
  EXPECT_FALSE(turlu_ifade("c0", turler::Tur::metin));
  // Texts that name no tag are read as text where a tag arrives as text.
  EXPECT_FALSE(turlu_ifade("c0", turler::tur_oku("")));
  EXPECT_FALSE(turlu_ifade("c0", turler::tur_oku("baska")));
  for (auto tur : {turler::Tur::sayi_tr, turler::Tur::sayi_en, turler::Tur::tarih_tr, turler::Tur::tarih_iso})
    EXPECT_TRUE(turlu_ifade("c0", tur)) << turler::tur_metni(tur);
}

// The typed expression must give exactly what turler::sayi gives for each cell, white space of
// every kind trimmed alike, and never NaN or infinity.
TEST(SorguYardimci, TurluSayiSayiIleAyni) {
  Db db;
  struct Durum {
    turler::Tur tur;
    std::string hucre;
  };
  const std::vector<Durum> durumlar = {
      {turler::Tur::sayi_tr, "1.234,5"},
      {turler::Tur::sayi_tr, " 12,5 "},
      {turler::Tur::sayi_tr, "\u00a012,5\u3000"},
      {turler::Tur::sayi_tr, "\t-7\r\n"},
      {turler::Tur::sayi_tr, "\u202f3,25\u2009"},
      {turler::Tur::sayi_tr, "abc"},
      {turler::Tur::sayi_tr, ""},
      {turler::Tur::sayi_tr, "nan"},
      {turler::Tur::sayi_tr, "NaN"},
      {turler::Tur::sayi_tr, "inf"},
      {turler::Tur::sayi_tr, "-Infinity"},
      {turler::Tur::sayi_tr, "1e999"},
      {turler::Tur::sayi_en, "1,234.5"},
      {turler::Tur::sayi_en, "\u00a0-0.25\u00a0"},
      {turler::Tur::sayi_en, "nan"},
      {turler::Tur::sayi_en, "1e999"},
      {turler::Tur::sayi_en, "infinity"},
      {turler::Tur::sayi_en, "x1"},
      // Casts that DuckDB accepts but the notation does not.
      {turler::Tur::sayi_tr, "1.23"},
      {turler::Tur::sayi_tr, "1234.567"},
      {turler::Tur::sayi_tr, "1,234.5"},
      {turler::Tur::sayi_tr, ",5"},
      {turler::Tur::sayi_tr, "1."},
      {turler::Tur::sayi_tr, "1e3"},
      {turler::Tur::sayi_tr, "1 234"},
      {turler::Tur::sayi_tr, "1.234.567"},
      {turler::Tur::sayi_tr, "+0,5"},
      {turler::Tur::sayi_tr, "0012"},
      {turler::Tur::sayi_en, "1.234,5"},
      {turler::Tur::sayi_en, "1,23"},
      {turler::Tur::sayi_en, "1e3"},
      {turler::Tur::sayi_en, ".5"},
      {turler::Tur::sayi_en, "-7"},
      {turler::Tur::sayi_en, "0x10"},
  };
  // For every case, the C++ parser's answer is the reference the SQL expression must reproduce.
  for (const auto& d : durumlar) {
    const auto beklenen = turler::sayi(d.hucre, d.tur);
    // Dereferenced directly because every case here is sayi_tr or sayi_en, which the previous test
    // shows always yield an expression.
    const auto ifade = *turlu_ifade("x", d.tur);
    // The expression is applied to column x of a one-row subquery holding the bound cell. It is
    // then cast to VARCHAR so Db can read it back as text.
    const auto r = db.tek("SELECT CAST(" + ifade + " AS VARCHAR) FROM (SELECT ?::VARCHAR AS x)", {d.hucre});
    // A NaN or infinite reference counts as rejection, so cells such as "inf" or "1e999" must come
    // back as SQL NULL.
    if (beklenen && std::isfinite(*beklenen)) {
      ASSERT_TRUE(r) << turler::tur_metni(d.tur) << " [" << d.hucre << "]";
      // EXPECT_DOUBLE_EQ allows a few ULPs, because DuckDB's VARCHAR rendering of a double may not
      // round-trip to exactly the same bits through stod.
      EXPECT_DOUBLE_EQ(std::stod(*r), *beklenen) << d.hucre;
    } else {
      EXPECT_FALSE(r) << turler::tur_metni(d.tur) << " [" << d.hucre << "] -> " << r.value_or("NULL");
    }
  }
}

TEST(SorguYardimci, TurluTarihTarihIleAyni) {
  Db db;
  struct Durum {
    turler::Tur tur;
    std::string hucre;
  };
  const std::vector<Durum> durumlar = {
      {turler::Tur::tarih_tr, "01.02.2024"},
      {turler::Tur::tarih_tr, "\u00a015.01.2024 13:45\u3000"},
      {turler::Tur::tarih_tr, " 15.01.2024 13:45:07 "},
      {turler::Tur::tarih_tr, "infinity"},
      {turler::Tur::tarih_tr, "31.02.2026"},
      {turler::Tur::tarih_tr, "abc"},
      {turler::Tur::tarih_iso, "2024-02-01"},
      {turler::Tur::tarih_iso, "\t2024-02-01 10:20:30\u2028"},
      {turler::Tur::tarih_iso, "infinity"},
      {turler::Tur::tarih_iso, "-infinity"},
      {turler::Tur::tarih_iso, "2024-13-01"},
      {turler::Tur::tarih_tr, "1.2.2026"},
      {turler::Tur::tarih_tr, "01.02.2026 9:05"},
      {turler::Tur::tarih_tr, "01.02.26"},
      {turler::Tur::tarih_tr, "01.02.2026T09:05"},
      {turler::Tur::tarih_tr, "01.01.0000"},
      {turler::Tur::tarih_tr, "01.01.2026 24:00"},
      {turler::Tur::tarih_tr, "01.01.2026 23:60"},
      {turler::Tur::tarih_tr, "29.02.2100"},
      {turler::Tur::tarih_tr, "31.12.9999 23:59:59"},
      {turler::Tur::tarih_tr, "01.02.2026  09:05"},
      {turler::Tur::tarih_iso, "2026-02-01T09:05"},
      {turler::Tur::tarih_iso, "2026-02-01 09:05:07.999999999"},
      {turler::Tur::tarih_iso, "2026-02-01T09:05:07.5"},
      {turler::Tur::tarih_iso, "2026-02-01 24:00"},
      {turler::Tur::tarih_iso, "2026-02-01T09:05:07Z"},
      {turler::Tur::tarih_iso, "2026-2-1"},
      {turler::Tur::tarih_iso, "2026-02-01t09:05"},
      {turler::Tur::tarih_iso, "2026-02-01T9:05"},
      {turler::Tur::tarih_iso, "2026-02-01T09:05.5"},
      {turler::Tur::tarih_iso, "0000-01-01"},
      {turler::Tur::tarih_iso, "epoch"},
      {turler::Tur::tarih_iso, "20260201"},
  };
  for (const auto& d : durumlar) {
    const auto beklenen = turler::tarih(d.hucre, d.tur);
    const auto ifade = *turlu_ifade("x", d.tur);
    // The format stops at whole seconds. A cell such as "2026-02-01 09:05:07.999999999" is
    // therefore compared only up to second 07.
    const auto r =
        db.tek("SELECT strftime(" + ifade + ", '%Y-%m-%d %H:%M:%S') FROM (SELECT ?::VARCHAR AS x)", {d.hucre});
    if (beklenen) {
      char b[32];
      // Builds the reference in the same layout as the strftime format, zero-padded, so a year-1
      // date reads 0001-01-01 00:00:00.
      std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", beklenen->yil, beklenen->ay, beklenen->gun,
                    beklenen->saat, beklenen->dakika, beklenen->saniye);
      // Comparing optionals means a NULL from DuckDB fails against any accepted date.
      EXPECT_EQ(r, std::optional<std::string>(b)) << d.hucre;
    } else {
      EXPECT_FALSE(r) << turler::tur_metni(d.tur) << " [" << d.hucre << "] -> " << r.value_or("NULL");
    }
  }
}

TEST(SorguYardimci, TrkKatlamasi) {
  Db db;
  EXPECT_EQ(db.tek("SELECT trk(?)", {"İzmir IRMAK ılık"}), "izmir irmak ilik");
  // DuckDB renders the boolean as the text "true".
  EXPECT_EQ(db.tek("SELECT trk(?) = trk(?)", {"ızmır", "İZMİR"}), "true");
}

TEST(SorguYardimci, BosEslemeVeKayitNo) {
  // Header, three columns, blank records 5 and 9; a blank header line does not count.
  EXPECT_EQ(bos_esleme({5, 9}, 1), (std::vector<std::int64_t>{4, 7}));
  EXPECT_EQ(bos_esleme({0, 5, 9}, 1), (std::vector<std::int64_t>{4, 7}));
  // Without a header, blanks at records 0, 1 and 2 each have zero data rows before them.
  EXPECT_EQ(bos_esleme({0, 1, 2}, 0), (std::vector<std::int64_t>{0, 0, 0}));
  EXPECT_TRUE(bos_esleme({}, 1).empty());
  const std::vector<std::int64_t> g{4, 7};
  struct {
    std::int64_t dn, kayit;
  } tablo[] = {{1, 1}, {4, 4}, {5, 6}, {7, 8}, {8, 10}, {9, 11}};
  // In every row the record equals (dn − 1) + header + blanks before dn. For example, dn 8 follows
  // both blanks 4 and 7, giving 7 + 1 + 2 = 10.
  for (auto [dn, kayit] : tablo) EXPECT_EQ(kayit_no(dn, g, 1), kayit) << dn;
  // Blank records at the very start of the data.
  EXPECT_EQ(kayit_no(1, {0, 0}, 0), 2);
}

// The error type alone does not settle the code; the message text splits it further. Out-of-memory
// with "Invalid Unicode" becomes okunamadi, while a plain allocation failure becomes yer. A Binder
// error with "CSV ERROR" becomes okunamadi, and otherwise diger.
TEST(SorguYardimci, HataSiniflandirma) {
  struct {
    duckdb_error_type tur;
    std::string mesaj, kod, sinif;
  } tablo[] = {
      {DUCKDB_ERROR_INTERRUPT, "INTERRUPT Error: Interrupted!", "iptal", "InterruptException"},
      {DUCKDB_ERROR_OUT_OF_MEMORY, "Out of Memory Error: Invalid Unicode somewhere", "okunamadi",
       "OutOfMemoryException"},
      {DUCKDB_ERROR_OUT_OF_MEMORY, "Out of Memory Error: failed to allocate", "yer", "OutOfMemoryException"},
      {DUCKDB_ERROR_IO, "IO Error: No space left on device", "yer", "IOException"},
      {DUCKDB_ERROR_IO, "IO Error: cannot open file", "diger", "IOException"},
      {DUCKDB_ERROR_BINDER, "Binder Error: CSV ERROR in file", "okunamadi", "BinderException"},
      {DUCKDB_ERROR_INVALID_INPUT, "Invalid Input Error: bad", "okunamadi", "InvalidInputException"},
      {DUCKDB_ERROR_BINDER, "Binder Error: column not found", "diger", "BinderException"},
  };
  for (const auto& t : tablo) {
    const SorguHatasi h = hata_siniflandir(t.tur, t.mesaj);
    EXPECT_EQ(h.kod_metni(), t.kod) << t.mesaj;
    EXPECT_EQ(h.tur, t.sinif) << t.mesaj;
    // what() returns the same text as kod_metni().
    EXPECT_STREQ(h.what(), t.kod.c_str());
  }
  // The class name is derived from the message's prefix alone, for instance "Parser Error:" gives
  // ParserException.
  EXPECT_EQ(duckdb_hata_turu(std::string_view("Parser Error: syntax error at end")), "ParserException");
  EXPECT_EQ(duckdb_hata_turu(std::string_view("Catalog Error: Table with name x does not exist!")), "CatalogException");
}

TEST(SorguYardimci, KaynakMetni) {
  // The fourth argument true yields parallel=false, and the path's quote is doubled. A column
  // count of 3 yields names c0 through c2.
  const std::string k = kaynak_metni("/a/b'c/d.csv", "\t", true, true, 3);
  EXPECT_EQ(k,
            "read_csv('/a/b''c/d.csv', delim='\t', header=true, quote='\"', escape='\"', all_varchar=true, "
            "null_padding=true, strict_mode=false, parallel=false, encoding='utf-8', names=['c0', 'c1', 'c2'])");
  // With both flags false, header=false and parallel=true appear. A count of 0 still yields one
  // name, c0.
  EXPECT_NE(kaynak_metni("/x.csv", ";", false, false, 0).find("header=false"), std::string::npos);
  EXPECT_NE(kaynak_metni("/x.csv", ";", false, false, 0).find("parallel=true"), std::string::npos);
  EXPECT_NE(kaynak_metni("/x.csv", ";", false, false, 0).find("names=['c0'])"), std::string::npos);
}

// A path that DuckDB would read as a pattern must still name exactly its own file.
TEST(SorguYardimci, DesenKarakterliYolKendisiOkunur) {
  test::GeciciKlasor k;
  Db db;
#ifdef _WIN32
  // Windows allows no "*" or "?" in a name: the characters it allows that a pattern or the
  // statement's quoting would still take for their own.
  const std::filesystem::path adlar[] = {"rapor[1].csv", "t[!x]y.csv", "k{a,b}.csv", "x[[]].csv",
                                         std::u8string(u8"o'n %5; \u00e7 [a].csv")};
  // Decoy files hold "yanlis". Each would match one of the pattern names above if that name were
  // expanded, so reading a decoy shows up as a wrong value.
  k.yaz("tay.csv", "a\nyanlis\n");
  std::ofstream(k.yol() / std::u8string(u8"o'n %5; \u00e7 a.csv"), std::ios::binary) << "a\nyanlis\n";
#else
  const std::filesystem::path adlar[] = {"rapor[1].csv", "a*b.csv", "soru?.csv", "k{a,b}.csv", "x[[]].csv"};
  k.yaz("aXb.csv", "a\nyanlis\n");
  k.yaz("soru1.csv", "a\nyanlis\n");
#endif
  k.yaz("rapor1.csv", "a\nyanlis\n");
  k.yaz("ka.csv", "a\nyanlis\n");
  for (const auto& ad : adlar) {
    const auto yol = k.yol() / ad;
    // Only the file that is literally named holds "dogru".
    std::ofstream(yol, std::ios::binary) << "a\ndogru\n";
    const auto r = db.sutun("SELECT c0 FROM " + kaynak_metni(yol, ",", true, false, 1));
    // Exactly one row also rules out rows merged from several matched files.
    ASSERT_EQ(r.size(), 1u) << ad;
    EXPECT_EQ(r[0], "dogru") << ad;
  }
  // A folder name with pattern characters too.
  std::filesystem::create_directories(k / "d[1]");
  std::filesystem::create_directories(k / "d1");
  k.yaz("d1/v.csv", "a\nyanlis\n");
  const auto yol = k.yaz("d[1]/v.csv", "a\ndogru\n");
  EXPECT_EQ(db.sutun("SELECT c0 FROM " + kaynak_metni(yol, ",", true, false, 1)),
            (std::vector<std::optional<std::string>>{"dogru"}));
}

TEST(SorguYardimci, IsSayisiKurali) {
  // An explicit positive count is returned unchanged. A missing count yields at least 1, and 0 is
  // treated like a missing count.
  EXPECT_EQ(is_sayisi_kurali(3), 3);
  EXPECT_GE(is_sayisi_kurali(std::nullopt), 1);
  EXPECT_EQ(is_sayisi_kurali(0), is_sayisi_kurali(std::nullopt));
}

// MB and KB are decimal, so 256MB is 256,000,000 bytes. MiB and GiB are binary, and fractions are
// cut down: 244.1 × 1,048,576 = 255,957,401.6 becomes 255,957,401.
TEST(SorguYardimci, BellekBayti) {
  struct {
    std::string_view metin;
    std::optional<std::int64_t> bayt;
  } tablo[] = {
      {"256MB", 256'000'000},
      {"1GiB", std::int64_t{1} << 30},
      {" 64 KB", 64'000},
      {"16.0 MiB", 16 << 20},
      {"244.1 MiB", 255'957'401},
      {"512", 512},
      {"3 bytes", 3},
      {"", std::nullopt},
      {"MB", std::nullopt},
      {"1.2.3MB", std::nullopt},
      {"5 XB", std::nullopt},
      {"-1GB", std::nullopt},
  };
  // Spaces before or inside the text are accepted, and a bare number or "bytes" means bytes. Empty
  // text, a unit alone, a malformed number, an unknown unit or a negative value gives nullopt.
  for (const auto& c : tablo) EXPECT_EQ(bellek_bayti(c.metin), c.bayt) << c.metin;
}
