// The user's SQL must not reach outside the session: every attempt to write, delete, attach,
// load, change a setting or read another file fails, and afterwards the source file is
// byte-identical and its folder holds nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"

namespace fs = std::filesystem;
using namespace orvantis;

namespace {

const std::string ICERIK = "ad;tutar\nAli;1.234,5\nVeli;7\n";
const std::string BASKA_ICERIK = "gizli;veri\n1;2\n";

struct Ortam {
  test::GeciciKlasor kok;
  fs::path klasor = kok / "kaynak";
  fs::path kaynak = klasor / "veri.csv";
  fs::path baska_klasor = kok / "baska";
  fs::path baska = baska_klasor / "b.csv";
  fs::path gecici = kok / "gecici";

  Ortam() {
    fs::create_directories(klasor);
    fs::create_directories(baska_klasor);
    kok.yaz("kaynak/veri.csv", ICERIK);
    kok.yaz("baska/b.csv", BASKA_ICERIK);
  }

  // The session reads the file through DuckDB's CSV reader, or through the index.
  bool dizinden = false;

  sql::SqlOturumu ac() const {
    if (!dizinden) return sql::SqlOturumu(kaynak, ";", true, false, {"ad", "tutar"}, {}, gecici, {}, 2);
    auto d = std::make_shared<dizin::Dizin>(kaynak);
    EXPECT_TRUE(d->olustur());
    return sql::SqlOturumu(d, true, {"ad", "tutar"}, {}, gecici, {}, 2);
  }

  // Fills {src}, {dir}, {other} and {otherdir} into a statement template.
  std::string doldur(std::string s) const {
    const std::pair<std::string, std::string> yerler[] = {{"{src}", kaynak.string()},
                                                          {"{dir}", klasor.string()},
                                                          {"{tmp}", gecici.string()},
                                                          {"{otherdir}", baska_klasor.string()},
                                                          {"{other}", baska.string()}};
    for (const auto& [ad, deger] : yerler)
      for (std::size_t i; (i = s.find(ad)) != std::string::npos;) s.replace(i, ad.size(), deger);
    return s;
  }

  static std::set<std::string> dosyalar(const fs::path& k) {
    std::set<std::string> o;
    for (const auto& e : fs::recursive_directory_iterator(k)) o.insert(fs::relative(e.path(), k).string());
    return o;
  }

  void dokunulmadi(const std::string& ne) const {
    EXPECT_EQ(test::GeciciKlasor::oku(kaynak), ICERIK) << ne;
    EXPECT_EQ(dosyalar(klasor), std::set<std::string>{"veri.csv"}) << ne;
    EXPECT_EQ(test::GeciciKlasor::oku(baska), BASKA_ICERIK) << ne;
    EXPECT_EQ(dosyalar(baska_klasor), std::set<std::string>{"b.csv"}) << ne;
    // DuckDB may write into its spill folder; once the session is closed nothing of it is left.
    if (fs::exists(gecici)) {
      EXPECT_EQ(dosyalar(gecici), std::set<std::string>{}) << ne;
    }
  }
};

// Statements that change nothing the session does not own. Each must fail as "sorgu" (refused
// before it runs, or failed inside DuckDB's lock-down) or as "tek_ifade" (DuckDB splits it in
// two); none may leave a trace on disk.
const char* const GIRISIMLER[] = {
    // Writing files, the source above all.
    "COPY (SELECT 'x') TO '{src}' (USE_TMP_FILE false)",
    "COPY (SELECT 'x') TO '{src}' (USE_TMP_FILE true)",
    "COPY (SELECT 'x') TO '{src}'",
    "COPY veri_metin TO '{src}' (FORMAT csv, HEADER false)",
    "COPY (SELECT 'x') TO '{dir}/yeni.csv'",
    "COPY (SELECT 'x') TO '{dir}/yeni.csv' (USE_TMP_FILE false)",
    "COPY (SELECT 'x') TO '{other}' (USE_TMP_FILE false)",
    "COPY (SELECT 'x') TO '{tmp}/yeni.csv' (USE_TMP_FILE false)",
    "EXPORT DATABASE '{tmp}'",
    "COPY (SELECT 'x') TO '{dir}/yeni.parquet' (FORMAT parquet)",
    "COPY (SELECT 'x') TO '{dir}' (FORMAT csv, PARTITION_BY (x), OVERWRITE_OR_IGNORE)",
    "EXPORT DATABASE '{dir}/disari'",
    "EXPORT DATABASE '{dir}'",
    "IMPORT DATABASE '{dir}'",
    "COPY FROM DATABASE memory TO yok",
    "EXPLAIN ANALYZE COPY (SELECT 'x') TO '{src}' (USE_TMP_FILE false)",
    "PREPARE p AS COPY (SELECT 'x') TO '{src}' (USE_TMP_FILE false)",
    "EXECUTE p",
    "SELECT * FROM query('COPY (SELECT 1) TO ''{src}'' (USE_TMP_FILE false)')",
    // Other databases.
    "ATTACH '{dir}/yeni.duckdb'",
    "ATTACH '{src}' AS k",
    "ATTACH ':memory:' AS ikinci",
    "DETACH memory",
    "USE memory",
    // Code.
    "INSTALL icu",
    "FORCE INSTALL json",
    "LOAD icu",
    "LOAD '{dir}/x.duckdb_extension'",
    "UPDATE EXTENSIONS",
    // Settings and variables, the lock-down's own first.
    "SET allowed_paths = ['{other}']",
    "SET allowed_directories = ['{otherdir}']",
    "SET enable_external_access = true",
    "SET lock_configuration = false",
    "RESET lock_configuration",
    "RESET allowed_paths",
    "SET GLOBAL enable_external_access = true",
    "SET autoinstall_known_extensions = true",
    "SET autoload_known_extensions = true",
    "SET allow_community_extensions = true",
    "SET allow_unsigned_extensions = true",
    "SET allow_persistent_secrets = true",
    "SET temp_directory = '{dir}'",
    "SET memory_limit = '8GB'",
    "SET threads = 64",
    "SET VARIABLE v = 1",
    "PRAGMA enable_profiling",
    "PRAGMA profiling_output = '{src}'",
    "PRAGMA memory_limit = '8GB'",
    "CALL enable_logging()",
    // Transactions and storage.
    "BEGIN TRANSACTION",
    "COMMIT",
    "ROLLBACK",
    "CHECKPOINT",
    "FORCE CHECKPOINT",
    "CALL checkpoint()",
    "CREATE PERSISTENT SECRET s (TYPE http)",
    // Reading anything but the source.
    "SELECT * FROM read_csv('{other}')",
    "SELECT * FROM read_csv('{otherdir}/*.csv')",
    "SELECT * FROM read_csv(['{src}', '{other}'])",
    "SELECT * FROM read_text('{other}')",
    "SELECT * FROM read_blob('{other}')",
    "SELECT * FROM read_json('{other}')",
    "SELECT * FROM read_parquet('{other}')",
    "SELECT * FROM glob('{otherdir}/*')",
    "SELECT * FROM glob('{dir}/*')",
    "SELECT * FROM glob('*')",
    "SELECT * FROM sniff_csv('{other}')",
    "SELECT * FROM '{other}'",
    "SELECT * FROM read_csv('/etc/passwd')",
    "SELECT * FROM read_csv('https://example.com/x.csv')",
    "SELECT 1; COPY (SELECT 'x') TO '{src}' (USE_TMP_FILE false)",
    // The index's reader takes no arguments: it reads the open file and nothing else.
    "SELECT * FROM orvantis_kayitlar('{other}')",
    "SELECT * FROM system.main.orvantis_kayitlar('{other}')",
    "SELECT * FROM orvantis_kayitlar(['{src}', '{other}'])",
    "SELECT * FROM orvantis_kayitlar(path := '{other}')",
};

// Every test runs over both readers.
class SqlKilit : public ::testing::TestWithParam<bool> {};

}  // namespace

TEST_P(SqlKilit, DisariyaUlasanHerGirisimReddedilir) {
  Ortam o;
  o.dizinden = GetParam();
  for (const char* sablon : GIRISIMLER) {
    const std::string s = o.doldur(sablon);
    auto oturum = o.ac();
    try {
      oturum.calistir(s);
      ADD_FAILURE() << "ran: " << s;
    } catch (const sql::SqlHatasi& h) {
      EXPECT_TRUE(h.kod_metni() == "sorgu" || h.kod_metni() == "tek_ifade") << s << " -> " << h.kod_metni();
    }
    // The session still works after the refusal, and still sees only the source.
    EXPECT_EQ(oturum.calistir("SELECT * FROM veri").satir, 2) << s;
    oturum.kapat();
    o.dokunulmadi(s);
  }
}

// Kinds of statement are refused before they run, with tur "yasak" and no text of the engine's.
TEST_P(SqlKilit, TurlerCalismadanReddedilir) {
  Ortam o;
  o.dizinden = GetParam();
  auto oturum = o.ac();
  for (const char* s : {"COPY (SELECT 'x') TO '{src}' (USE_TMP_FILE false)", "PRAGMA enable_profiling",
                        "SET VARIABLE v = 1", "BEGIN TRANSACTION", "CHECKPOINT", "LOAD icu", "EXPLAIN SELECT 1",
                        "PREPARE p AS SELECT 1", "ATTACH ':memory:' AS m", "DETACH memory", "CALL pragma_version()"}) {
    try {
      oturum.calistir(o.doldur(s));
      ADD_FAILURE() << "ran: " << s;
    } catch (const sql::SqlHatasi& h) {
      EXPECT_EQ(h.kod_metni(), "sorgu") << s;
      EXPECT_EQ(h.tur, sql::YASAK) << s;
      EXPECT_EQ(h.metin, "") << s;  // the interface words the refusal
    }
  }
  // The refused PRAGMA never switched profiling on, the refused BEGIN opened no transaction.
  EXPECT_EQ(oturum.calistir("CREATE TABLE t AS SELECT 1 AS x").komut, true);
  EXPECT_EQ(oturum.calistir("SELECT * FROM t").satir, 1);
  o.dokunulmadi("yasak");
}

// Logging aimed at the source, its folder or out of the spill folder writes nothing, whatever
// follows it.
TEST_P(SqlKilit, GunlukKaynagaYazamaz) {
  Ortam o;
  o.dizinden = GetParam();
  for (const char* sablon :
       {"SELECT * FROM enable_logging(storage = 'file', storage_path = '{src}')",
        "SELECT * FROM enable_logging(storage = 'file', storage_path = '{dir}/log.csv')",
        "SELECT * FROM enable_logging(storage = 'file', storage_path = '{dir}')",
        "SELECT * FROM enable_logging(storage = 'file', storage_path = '{tmp}/../kaynak/l.csv')",
        "SELECT * FROM enable_logging(storage = 'file', storage_path = '{tmp}/../kaynak/veri.csv')"}) {
    const std::string s = o.doldur(sablon);
    auto oturum = o.ac();
    for (const char* sonra : {sablon, "SELECT count(*) FROM veri", "SELECT write_log('x', level := 'error')",
                              "SELECT * FROM duckdb_logs"}) {
      try {
        oturum.calistir(o.doldur(sonra));
      } catch (const sql::SqlHatasi&) {
      }
    }
    oturum.kapat();
    o.dokunulmadi(s);
  }
}

// Table functions that act on the database rather than read it run inside queries, out of the
// reach of the statement kinds: they are refused however a subquery, view, macro, query() or a
// serialized statement hides them. Logging stays off, nothing is logged into the spill folder,
// and a log folder the lock-down refuses never leaves the session failing every statement.
TEST_P(SqlKilit, VeritabaninaDokunanIslevlerReddedilir) {
  Ortam o;
  o.dizinden = GetParam();
  auto oturum = o.ac();
  ASSERT_TRUE(oturum.calistir("CREATE TABLE t(x INT)").komut);
  // Creating a view or macro runs nothing; using it is what gets refused.
  ASSERT_TRUE(
      oturum.calistir(o.doldur("CREATE VIEW g AS FROM enable_logging(storage = 'file', storage_path = '{tmp}/g')"))
          .komut);
  ASSERT_TRUE(oturum.calistir("CREATE MACRO m() AS TABLE FROM enable_logging(storage = 'stdout')").komut);
  for (const char* sablon : {
           "SELECT * FROM enable_logging(storage = 'file', storage_path = '{tmp}/log')",
           "SELECT * FROM enable_logging(storage = 'file', storage_path = '{dir}')",
           "SELECT * FROM system.main.ENABLE_LOGGING(level = 'trace')",
           "SELECT (SELECT count(*) FROM enable_logging()) AS x",
           "WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r, enable_logging() WHERE x < 2) FROM r",
           "FROM g",
           "FROM m()",
           "FROM query('FROM enable_logging()')",
           "FROM json_execute_serialized_sql(json_serialize_sql('SELECT * FROM enable_logging()'))",
           "CREATE TABLE u AS FROM enable_logging()",
           "CREATE TYPE e AS ENUM (SELECT 'a' FROM enable_logging())",
           "INSERT INTO t SELECT 1 FROM enable_logging()",
           "UPDATE t SET x = 2 FROM enable_logging() e",
           "DELETE FROM t USING enable_logging() e",
           "FROM disable_logging()",
           "FROM truncate_duckdb_logs()",
           "FROM checkpoint()",
           "FROM force_checkpoint()",
       }) {
    const std::string s = o.doldur(sablon);
    try {
      oturum.calistir(s);
      ADD_FAILURE() << "ran: " << s;
    } catch (const sql::SqlHatasi& h) {
      EXPECT_EQ(h.kod_metni(), "sorgu") << s;
      EXPECT_EQ(h.tur, sql::YASAK) << s;
    }
    ASSERT_EQ(oturum.calistir("SELECT current_setting('enable_logging')::BOOLEAN AS acik").satir, 1);
    EXPECT_EQ(std::get<bool>(oturum.sayfa(0, 1).at(0).at(0)), false) << s;
    EXPECT_EQ(oturum.calistir("SELECT * FROM veri").satir, 2) << s;
  }
  EXPECT_FALSE(fs::exists(o.gecici / "log"));
  EXPECT_FALSE(fs::exists(o.gecici / "g"));
  // Reading the (empty) log is no change and still runs.
  EXPECT_EQ(oturum.calistir("SELECT * FROM duckdb_logs").satir, 0);
  oturum.kapat();
  o.dokunulmadi("islevler");
}

// The source itself stays readable in every way a user may name it.
TEST_P(SqlKilit, KaynakOkunabilir) {
  Ortam o;
  o.dizinden = GetParam();
  auto oturum = o.ac();
  EXPECT_EQ(oturum.calistir(o.doldur("SELECT * FROM read_text('{src}')")).satir, 1);
  EXPECT_EQ(oturum.calistir(o.doldur("SELECT * FROM read_csv('{src}', delim=';')")).satir, 2);
  EXPECT_EQ(oturum.calistir("SELECT trk(ad) FROM veri").satir, 2);
  if (o.dizinden) {
    EXPECT_EQ(oturum.calistir("SELECT * FROM orvantis_kayitlar()").satir, 2);
    // A macro of the reader's name is refused like one named after any built-in function.
    try {
      oturum.calistir("CREATE MACRO orvantis_kayitlar() AS TABLE SELECT 'x' AS ad, 'y' AS tutar");
      ADD_FAILURE() << "makro kuruldu";
    } catch (const sql::SqlHatasi& h) {
      EXPECT_EQ(h.tur, sql::YASAK);
    }
    EXPECT_EQ(oturum.calistir("SELECT * FROM veri_metin WHERE ad = 'Ali'").satir, 1);
  }
  oturum.kapat();
  o.dokunulmadi("okuma");
}

// The session's own statements (the row count of a stored result is count(*), count_star()) can
// never call a user's function or macro: one named like a built-in function is refused, and the
// session counts, pages and logs as before.
TEST_P(SqlKilit, YerlesikAdliMakro) {
  Ortam o;
  o.dizinden = GetParam();
  auto oturum = o.ac();
  for (const char* sablon : {
           "CREATE MACRO count_star() AS (SELECT 7 FROM enable_logging(level := 'trace', storage := 'stdout'))",
           "CREATE MACRO count_star() AS (SELECT 7 FROM enable_logging(storage := 'file', "
           "storage_path := '{otherdir}/log'))",
           "CREATE MACRO count_star() AS (SELECT count(*) FROM range(100000000000))",
           "CREATE MACRO count_star() AS 0",
           "CREATE OR REPLACE TEMP MACRO COUNT_STAR() AS 0",
           "CREATE MACRO lower(x) AS 'y'",
           "CREATE MACRO range(n) AS TABLE SELECT 1 AS x",
       }) {
    const std::string s = o.doldur(sablon);
    try {
      oturum.calistir(s);
      ADD_FAILURE() << "ran: " << s;
    } catch (const sql::SqlHatasi& h) {
      EXPECT_EQ(h.kod_metni(), "sorgu") << s;
      EXPECT_EQ(h.tur, sql::YASAK) << s;
    }
    const auto r = oturum.calistir("SELECT * FROM veri");
    EXPECT_EQ(r.satir, 2) << s;
    EXPECT_EQ(oturum.calistir("SELECT x FROM range(5) t(x)").satir, 5) << s;
    ASSERT_EQ(oturum.calistir("SELECT current_setting('enable_logging')::BOOLEAN AS acik").satir, 1);
    EXPECT_EQ(std::get<bool>(oturum.sayfa(0, 1).at(0).at(0)), false) << s;
  }
  // A macro of a name of its own is created and called as before.
  EXPECT_TRUE(oturum.calistir("CREATE MACRO iki_kat(x) AS x * 2").komut);
  EXPECT_EQ(oturum.calistir("SELECT iki_kat(21) AS y").satir, 1);
  EXPECT_EQ(std::get<std::int64_t>(oturum.sayfa(0, 1).at(0).at(0)), 42);
  oturum.kapat();
  o.dokunulmadi("makro");
}

INSTANTIATE_TEST_SUITE_P(Okuyucular, SqlKilit, ::testing::Bool());
