// The export of an SQL session's stored result, against real DuckDB and real files: the bytes of
// each value kind, and a result of several read-ahead batches checked against Python's csv.
#include "orvantis/sistem/disari_sql.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "ortak/python.h"
#include "ortak/sql_turleri.h"

namespace fs = std::filesystem;
using namespace orvantis;
using test::GeciciKlasor;

namespace {

std::shared_ptr<sql::SqlOturumu> oturum_ac(GeciciKlasor& k) {
  const fs::path kaynak = k.yaz("k.csv", "no;ad\n1;a\n2;b\n");
  return std::make_shared<sql::SqlOturumu>(kaynak, ";", true, false, std::vector<std::string>{"no", "ad"},
                                           std::vector<turler::Tur>{turler::Tur::sayi_en, turler::Tur::metin},
                                           k / "sql");
}

using orvantis::test::SQL_TURLERI;
using orvantis::test::SQL_TURLERI_CSV;

TEST(DisariSql, CsvBaytlariHerDegerTurunde) {
  GeciciKlasor k;
  auto o = oturum_ac(k);
  struct Durum {
    const char* ifade;
    std::string bayt;
  };
  const Durum durumlar[] = {
      {SQL_TURLERI, SQL_TURLERI_CSV},
      {"SELECT x FROM (VALUES (1, 'y'), (2, NULL)) t(i, x) ORDER BY i", "\xEF\xBB\xBFx\r\ny\r\n\"\"\r\n"},
      {"SELECT * FROM veri WHERE no > 5", "\xEF\xBB\xBFno;ad\r\n"},
  };
  for (const Durum& d : durumlar) {
    SCOPED_TRACE(d.ifade);
    disari::SqlAktarimi is;
    is.tur = "csv";
    is.hedef = (k / "cikti.csv").string();
    is.sonuc = o->calistir(d.ifade);
    is.ayrac = ";";
    std::vector<std::pair<std::int64_t, std::int64_t>> adimlar;
    const auto s = disari::sql_aktar(
        o, o->imlec(), is, [&](std::int64_t y, std::int64_t t) { adimlar.emplace_back(y, t); }, [] { return false; });
    EXPECT_EQ(GeciciKlasor::oku(k / "cikti.csv"), d.bayt);
    EXPECT_EQ(s.kayit, is.sonuc.satir);
    if (is.sonuc.satir > 0) {
      // It ends with every row written.
      ASSERT_FALSE(adimlar.empty());
      EXPECT_EQ(adimlar.back(), std::make_pair(is.sonuc.satir, is.sonuc.satir));
    }
  }
}

// The rows come back through several read-ahead batches, each handed out in export batches;
// Python's csv module writes the same rows from the same rule, sharing nothing with the export.
const char* const REFERANS = R"(import csv, sys
n, hedef = int(sys.argv[1]), sys.argv[2]
with open(hedef, "w", encoding="utf-8-sig", newline="") as f:
    w = csv.writer(f, delimiter="\t", lineterminator="\r\n")
    w.writerow(["n", "metin"])
    for i in range(n):
        w.writerow([i, "a\tb" if i % 7 == 0 else ('x"y' if i % 11 == 0 else "r%d" % i)])
)";

TEST(DisariSql, BirkacOkumaPartisiPythonIleAyni) {
  const std::string python = test::python("csv");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  GeciciKlasor k;
  auto o = oturum_ac(k);
  const std::int64_t n = 2 * disari::SQL_OKUMA + disari::PARTI + 3;
  const fs::path betik = k.yaz("referans.py", REFERANS);
  const std::string komut =
      python + " " + betik.string() + " " + std::to_string(n) + " " + (k / "beklenen.csv").string();
  ASSERT_EQ(std::system(komut.c_str()), 0);

  disari::SqlAktarimi is;
  is.tur = "csv";
  is.hedef = (k / "cikti.csv").string();
  is.sonuc = o->calistir(
      "SELECT range AS n, CASE WHEN range % 7 = 0 THEN 'a' || chr(9) || 'b' WHEN range % 11 = 0 THEN 'x\"y' "
      "ELSE 'r' || range END AS metin FROM range(" +
      std::to_string(n) + ") ORDER BY n");
  is.ayrac = "\t";
  ASSERT_EQ(is.sonuc.satir, n);
  const auto s = disari::sql_aktar(o, o->imlec(), is, {}, {});
  EXPECT_EQ(s.kayit, n);
  const std::string cikti = GeciciKlasor::oku(k / "cikti.csv");
  EXPECT_TRUE(cikti == GeciciKlasor::oku(k / "beklenen.csv")) << cikti.substr(0, 200);
}

}  // namespace
