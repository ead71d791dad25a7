/*
 * Tests the workbook export, excel_aktar, and its part naming, excel_parca_adlari, over row
 * sources built in memory and over index records. The kaynak helper turns a row generator into a
 * SatirKaynagi that hands out batches of PARTI rows. Each written workbook is opened as a zip, and
 * sayfa pulls out its first sheet's XML so that rows, styles and cells can be counted or matched
 * as text. dosyalar lists the target folder after every job, which shows that exactly the reported
 * parts exist and no temporary file stays behind. The cases cover the sheet row limit, cancelling,
 * an empty source, protected target names, the free-space check, row counts that differ from the
 * announced total, typed cells, and a read-back through LibreOffice.
 */
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ortak/arsiv.h"
#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/cekirdek/xlsx.h"
#include "orvantis/sistem/disari.h"

namespace {

using namespace orvantis::disari;
namespace turler = orvantis::turler;
namespace xlsx = orvantis::xlsx;
using orvantis::test::GeciciKlasor;
using Basliklar = std::optional<std::vector<std::string>>;

// A row source of `n` rows made by `satir(i)`, PARTI rows per batch.
std::unique_ptr<SatirKaynagi> kaynak(std::int64_t n, std::function<Satir(std::int64_t)> satir, Basliklar baslik,
                                     std::int64_t boyut = 0) {
  // The position sits behind a shared_ptr because the lambda is not mutable, and so that every
  // copy of the callable moves the same counter forward.
  auto i = std::make_shared<std::int64_t>(0);
  Dizi<SatirPartisi> partiler = [n, i, satir]() -> std::optional<SatirPartisi> {
    if (*i >= n) return std::nullopt;
    SatirPartisi p;
    // The last batch is cut at n: with n = PARTI + 5 the second call gives 5 rows and the third
    // gives nullopt.
    const std::int64_t son = std::min(n, *i + PARTI);
    p.reserve(static_cast<std::size_t>(son - *i));
    for (; *i < son; ++*i) p.push_back(satir(*i));
    return p;
  };
  // boyut becomes the source's size estimate; FreeSpaceNeedIsTheEstimate sets it, and the other
  // tests keep the default 0.
  return std::make_unique<SatirKaynagi>(std::move(partiler), n, std::move(baslik), boyut);
}

// Rows with no cells keep the tests that push a million rows through cheap.
Satir bos_satir(std::int64_t) { return {}; }

// Returns the XML of xl/worksheets/sheet1.xml. A missing archive or a read error gives a marker
// string in its place, so the caller's comparison fails and the test does not crash.
std::string sayfa(const std::string& yol) {
  unzFile z = orvantis::test::arsiv_ac(yol_yap(yol));
  if (z == nullptr) return "<no archive>";
  std::string o;
  // The third argument 1 asks minizip for a case-sensitive name match.
  if (unzLocateFile(z, "xl/worksheets/sheet1.xml", 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    std::vector<char> b(1 << 20);
    int n;
    // unzReadCurrentFile returns 0 at the end of the entry and a negative code on error, so the
    // loop stops on either.
    while ((n = unzReadCurrentFile(z, b.data(), static_cast<unsigned>(b.size()))) > 0) {
      o.append(b.data(), static_cast<std::size_t>(n));
    }
    // A negative last read, or a close that reports a CRC or data error, throws away what was
    // read.
    if (n < 0 || unzCloseCurrentFile(z) != UNZ_OK) o = "<crc or data error>";
  }
  unzClose(z);
  return o;
}

std::int64_t satir_sayisi(const std::string& s) {
  std::int64_t n = 0;
  // Counts the "<row " tags. The space keeps a tag like "<rows" from matching, and ++i starts the
  // next search just past the last match.
  for (std::size_t i = 0; (i = s.find("<row ", i)) != std::string::npos; ++i) ++n;
  return n;
}

// Files in a folder, by name.
std::vector<std::string> dosyalar(const std::filesystem::path& klasor) {
  std::vector<std::string> adlar;
  // Only the top level and only file names, so one entry per written part or leftover file.
  for (const auto& g : std::filesystem::directory_iterator(klasor)) adlar.push_back(g.path().filename().string());
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

TEST(ExcelParcaAdlari, Names) {
  struct D {
    std::string hedef;
    std::int64_t toplam;
    bool baslik;
    std::vector<std::string> beklenen;
  };
  // A part is named in the target's folder, joined with the system's separator: the form a
  // Windows user sees is C:\k\ad_1.xlsx.
#ifdef _WIN32
  const std::string K = "C:\\k\\";
#else
  const std::string K = "/k/";
#endif
  // Capacity is 1,048,576 sheet rows. A header takes one, so 1,048,575 data rows fit and 1,048,576
  // need two parts. Without a header 1,048,576 fit and 1,048,577 need two. 3 × 1,048,575 with a
  // header fills exactly three parts. A name with no extension gets the suffix at its end.
  // "a.b.xlsx" gets it before the last extension only. A bare name stays bare.
  const D durumlar[] = {
      {K + "ad.xlsx", 0, true, {K + "ad.xlsx"}},
      {K + "ad.xlsx", 1048575, true, {K + "ad.xlsx"}},
      {K + "ad.xlsx", 1048576, true, {K + "ad_1.xlsx", K + "ad_2.xlsx"}},
      {K + "ad.xlsx", 1048576, false, {K + "ad.xlsx"}},
      {K + "ad.xlsx", 1048577, false, {K + "ad_1.xlsx", K + "ad_2.xlsx"}},
      {K + "ad.xlsx", 3 * 1048575, true, {K + "ad_1.xlsx", K + "ad_2.xlsx", K + "ad_3.xlsx"}},
      {K + "ad", 2 * 1048575 + 1, true, {K + "ad_1", K + "ad_2", K + "ad_3"}},
      {K + "a.b.xlsx", 1048576, true, {K + "a.b_1.xlsx", K + "a.b_2.xlsx"}},
      {"ad.xlsx", 1048576, true, {"ad_1.xlsx", "ad_2.xlsx"}},
  };
  for (const auto& d : durumlar) EXPECT_EQ(excel_parca_adlari(d.hedef, d.toplam, d.baslik), d.beklenen) << d.hedef;
}

// The sheet's row limit: with a header 1,048,575 data rows fit one workbook at the target; one
// more row starts part 2, which repeats the header. Without a header 1,048,576 rows fit.
TEST(ExcelAktar, PartsAtTheRowLimit) {
  struct D {
    std::int64_t toplam;
    bool baslik;
    std::vector<std::int64_t> satirlar;  // rows per part, header included
  };
  // With a header every part repeats it: 1,048,576 data rows give 1,048,575 + 1 = 1,048,576 rows
  // in part 1 and 1 + 1 = 2 in part 2.
  const D durumlar[] = {
      {1048575, true, {1048576}},
      {1048576, true, {1048576, 2}},
      {1048576, false, {1048576}},
      {1048577, false, {1048576, 1}},
  };
  for (const auto& d : durumlar) {
    GeciciKlasor k;
    const std::string hedef = (k / "ad.xlsx").string();
    // A cell cut in each part: the counts add up.
    auto satir = [&](std::int64_t i) -> Satir {
      // Only the first and the last row carry a cell longer than EXCEL_HUCRE. Whether they land in
      // one part or in two, kesilen_hucre must total 2.
      if (i == 0 || i == d.toplam - 1) return {Deger{std::string(xlsx::EXCEL_HUCRE + 1, 'u')}};
      return {};
    };
    auto kay = kaynak(d.toplam, satir, d.baslik ? Basliklar{{"h"}} : std::nullopt);
    std::vector<std::int64_t> ilerleme;
    // The callback's second argument must always be the announced total. The first argument is
    // recorded so the last value and the number of calls can be checked.
    const Sonuc s = excel_aktar(*kay, hedef, "Veri", {}, {}, [&](std::int64_t y, std::int64_t t) {
      EXPECT_EQ(t, d.toplam);
      ilerleme.push_back(y);
    });
    EXPECT_EQ(s.kayit, d.toplam);
    EXPECT_EQ(s.kesilen_hucre, 2);
    EXPECT_EQ(s.degistirilen_karakter, 0);
    EXPECT_FALSE(s.ham);
    EXPECT_EQ(s.dosyalar, excel_parca_adlari(hedef, d.toplam, d.baslik));
    ASSERT_EQ(s.dosyalar.size(), d.satirlar.size());
    ASSERT_FALSE(ilerleme.empty());
    EXPECT_EQ(ilerleme.back(), d.toplam);
    // One progress call per batch, a ceiling division: a total of PARTI + 1 rows gives 2 calls.
    EXPECT_EQ(static_cast<std::int64_t>(ilerleme.size()), (d.toplam + PARTI - 1) / PARTI);
    for (std::size_t p = 0; p < s.dosyalar.size(); ++p) {
      const std::string x = sayfa(s.dosyalar[p]);
      EXPECT_EQ(satir_sayisi(x), d.satirlar[p]) << d.toplam << " part " << p;
      // A frozen pane appears in a part exactly when there is a header, and then in every part.
      EXPECT_EQ(x.find("state=\"frozen\"") != std::string::npos, d.baslik);
      if (d.baslik) {
        // The header's first cell carries style 3 in every part, including part 2, where the
        // header is repeated.
        EXPECT_NE(x.find("<row r=\"1\"><c r=\"A1\" s=\"3\""), std::string::npos);
      }
    }
    std::vector<std::string> beklenen;
    for (const auto& f : s.dosyalar) beklenen.push_back(std::filesystem::path(f).filename().string());
    std::sort(beklenen.begin(), beklenen.end());
    // The folder must hold exactly the reported parts, so no partial or temporary workbook is left
    // behind.
    EXPECT_EQ(dosyalar(k.yol()), beklenen);  // no temporary file left
  }
}

// Two files already sit under the part names. A cancel during part two must leave both with their
// old contents, which means no part replaces its target before the whole job is done.
TEST(ExcelAktar, CancelInPartTwoLeavesNoFile) {
  GeciciKlasor k;
  const std::string hedef = (k / "ad.xlsx").string();
  k.yaz("ad_1.xlsx", "eski 1");
  k.yaz("ad_2.xlsx", "eski 2");
  // 1,048,575 data rows fill part one, and 3 × PARTI more rows make part two span several batches.
  auto kay = kaynak(1048575 + 3 * PARTI, bos_satir, Basliklar{{"h"}});
  std::int64_t yapilan = 0;
  try {
    excel_aktar(
        *kay, hedef, "Veri", {}, {}, [&](std::int64_t y, std::int64_t) { yapilan = y; },
        [&] { return yapilan > 1048575; });
    FAIL() << "no cancel";
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::iptal);
    // A cancel carries an empty detail.
    EXPECT_EQ(e.ayrinti(), "");
  }
  EXPECT_EQ(dosyalar(k.yol()), (std::vector<std::string>{"ad_1.xlsx", "ad_2.xlsx"}));
  EXPECT_EQ(GeciciKlasor::oku(k / "ad_1.xlsx"), "eski 1");
  EXPECT_EQ(GeciciKlasor::oku(k / "ad_2.xlsx"), "eski 2");
}

TEST(ExcelAktar, CancelFromTheStartWritesNothing) {
  GeciciKlasor k;
  auto kay = kaynak(10, bos_satir, Basliklar{{"h"}});
  try {
    // No progress callback is given, and the cancel check is true from its first call.
    excel_aktar(*kay, (k / "ad.xlsx").string(), "Veri", {}, {}, {}, [] { return true; });
    FAIL() << "no cancel";
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::iptal);
  }
  // Nothing is written, not even an empty part.
  EXPECT_TRUE(dosyalar(k.yol()).empty());
}

// With zero rows the target keeps its own name (no _1 suffix). The sheet holds only the header
// row, and progress is never reported.
TEST(ExcelAktar, EmptySourceGivesOneWorkbookWithTheHeader) {
  GeciciKlasor k;
  const std::string hedef = (k / "bos.xlsx").string();
  auto kay = kaynak(0, bos_satir, Basliklar{{"ad", "yas"}});
  int cagri = 0;
  const Sonuc s = excel_aktar(*kay, hedef, "Veri", {}, {}, [&](std::int64_t, std::int64_t) { ++cagri; });
  EXPECT_EQ(s.dosyalar, std::vector<std::string>{hedef});
  EXPECT_EQ(s.kayit, 0);
  EXPECT_EQ(cagri, 0);
  const std::string x = sayfa(hedef);
  EXPECT_EQ(satir_sayisi(x), 1);
  EXPECT_NE(x.find("<t>yas</t>"), std::string::npos);
}

// 1,048,576 rows with a header make two parts, the second being ad_2.xlsx. The protected list
// names that part in another letter case and through a "." step, and also holds an empty entry.
// The job is refused before anything is written, and the detail is the part's file name.
TEST(ExcelAktar, ProtectedPartNameIsRefusedBeforeWriting) {
  GeciciKlasor k;
  const auto acik = k.yaz("ad_2.xlsx", "acik dosya");
  auto kay = kaynak(1048576, bos_satir, Basliklar{{"h"}});
  try {
    excel_aktar(*kay, (k / "ad.xlsx").string(), "Veri", {}, {(k / "." / "AD_2.xlsx").string(), "", acik.string()});
    FAIL() << "not refused";
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(e.ayrinti(), "ad_2.xlsx");
  }
  // The existing file keeps its contents, and no first part was created.
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"ad_2.xlsx"});
  EXPECT_EQ(GeciciKlasor::oku(acik), "acik dosya");
}

// The need is the source's estimate itself (the CSV export asks 1.2 times it).
TEST(ExcelAktar, FreeSpaceNeedIsTheEstimate) {
  GeciciKlasor k;
  const std::int64_t boyut = 1000000;
  // The need is exactly boyut + YER_PAYI. That amount of free space passes, and one byte less
  // fails with HataKodu::yer.
  for (const std::int64_t bos : {boyut + YER_PAYI, boyut + YER_PAYI - 1}) {
    // Fixes what the free-space query reports for any path, so the outcome does not depend on the
    // real disk.
    bos_yer_sorgusunu_sabitle([bos](const std::filesystem::path&) { return bos; });
    auto kay = kaynak(
        1, [](std::int64_t) { return Satir{Deger{std::string("x")}}; }, std::nullopt, boyut);
    const std::string hedef = (k / "y.xlsx").string();
    if (bos >= boyut + YER_PAYI) {
      EXPECT_EQ(excel_aktar(*kay, hedef, "Veri", {}).kayit, 1);
    } else {
      // The first iteration wrote this target. Removing it lets the emptiness check show that the
      // refused job wrote nothing.
      std::filesystem::remove(hedef);
      try {
        excel_aktar(*kay, hedef, "Veri", {});
        ADD_FAILURE() << "no yer";
      } catch (const DisariHatasi& e) {
        EXPECT_EQ(e.kod(), HataKodu::yer);
      }
      EXPECT_TRUE(dosyalar(k.yol()).empty());
    }
  }
  bos_yer_sorgusunu_sabitle(nullptr);
}

TEST(ExcelAktar, MissingFolderIsSystemError) {
  GeciciKlasor k;
  auto kay = kaynak(1, bos_satir, std::nullopt);
  // A missing parent folder surfaces as std::system_error, not as a DisariHatasi.
  EXPECT_THROW(excel_aktar(*kay, (k / "yok" / "a.xlsx").string(), "Veri", {}), std::system_error);
}

// A source that delivers more rows than it announced cannot get a part nobody was asked about.
TEST(ExcelAktar, MoreRowsThanAnnouncedFailsAndCleansUp) {
  GeciciKlasor k;
  auto kay = kaynak(1048577, bos_satir, std::nullopt);
  // The source delivers 1,048,577 rows but announces 5, so names are fixed for a single workbook.
  // The row that overflows its sheet has no part to go to.
  kay->toplam = 5;
  EXPECT_THROW(excel_aktar(*kay, (k / "a.xlsx").string(), "Veri", {}), std::length_error);
  EXPECT_TRUE(dosyalar(k.yol()).empty());
}

// Names are fixed from the announced count: when every row delivered fits the first sheet, the
// one workbook takes the first part's name, not the target's. The job neither resets nor reads
// the thread's replaced-character counter, so an earlier CSV job's count does not show.
TEST(ExcelAktar, FewerRowsThanAnnouncedTakeTheFirstPartName) {
  GeciciKlasor k;
  auto kay = kaynak(
      3, [](std::int64_t i) { return Satir{Deger{std::to_string(i)}}; }, Basliklar{{"h"}});
  // Two full sheets are announced, so the names are ad_1 and ad_2, yet only 3 rows arrive.
  kay->toplam = 2 * xlsx::EXCEL_SATIR;
  sayaci_sifirla();
  // Puts 5 on the thread's counter. degistirilen_karakter must still come out 0, which shows the
  // job neither clears nor reads this counter.
  sayaca_ekle(5);
  const std::string hedef = (k / "ad.xlsx").string();
  const Sonuc s = excel_aktar(*kay, hedef, "Veri", {});
  EXPECT_EQ(s.dosyalar, std::vector<std::string>{(k / "ad_1.xlsx").string()});
  EXPECT_EQ(s.kayit, 3);
  EXPECT_EQ(s.degistirilen_karakter, 0);
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"ad_1.xlsx"});
  // 4 rows: the header plus the 3 data rows.
  EXPECT_EQ(satir_sayisi(sayfa(s.dosyalar[0])), 4);
}

// The open file is protected even when the caller names nothing: here it is the second part.
TEST(ExcelAktar, OpenFileAsPartTwoIsRefused) {
  GeciciKlasor k;
  const auto acik = k.yaz("ad_2.xlsx", "h\n1\n");
  // The index is built over the file that will become part two. Its text is CSV, whatever its
  // extension.
  auto d = std::make_shared<orvantis::dizin::Dizin>(acik);
  ASSERT_TRUE(d->olustur());
  // Announcing 1,048,576 rows with record 0 as the header forces two parts. The second one is the
  // index's own file, which stays protected though the protected list is empty.
  KayitKaynagi kay(d, dosya_sirasi(d, 1), 1048576, 0);
  try {
    excel_aktar(kay, (k / "ad.xlsx").string(), "ad", {});
    FAIL() << "not refused";
  } catch (const DisariHatasi& e) {
    EXPECT_EQ(e.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(e.ayrinti(), "ad_2.xlsx");
  }
  EXPECT_EQ(dosyalar(k.yol()), std::vector<std::string>{"ad_2.xlsx"});
}

// The records of a file, decoded and typed by their columns.
TEST(ExcelAktar, RecordsOfAFile) {
  GeciciKlasor k;
  // CRLF line ends, a quoted cell holding the delimiter, a number with a leading zero and an
  // impossible date.
  const auto csv = k.yaz("veri.csv", "ad;tutar;tarih\r\nAnkara;12,5;01.01.2024\r\n\"a;b\";06100;31.02.2026\r\n");
  auto d = std::make_shared<orvantis::dizin::Dizin>(csv);
  ASSERT_TRUE(d->olustur());
  KayitKaynagi kay(d, dosya_sirasi(d, 1), *d->kayit() - 1, 0);
  const std::string hedef = (k / "veri.xlsx").string();
  // The column types decide the cells. 12,5 becomes the number 12.5, and 01.01.2024 becomes the
  // date serial 45292.0 with style 1. "06100" stays text so its leading zero survives, and
  // 31.02.2026, not a valid date, stays text.
  const Sonuc s = excel_aktar(kay, hedef, "veri", {turler::Tur::metin, turler::Tur::sayi_tr, turler::Tur::tarih_tr});
  EXPECT_EQ(s.kayit, 2);
  const std::string x = sayfa(hedef);
  const auto a = x.find("<sheetData>");
  ASSERT_NE(a, std::string::npos);
  EXPECT_EQ(x.substr(a),
            "<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\" t=\"inlineStr\"><is><t>ad</t></is></c>"
            "<c r=\"B1\" s=\"3\" t=\"inlineStr\"><is><t>tutar</t></is></c>"
            "<c r=\"C1\" s=\"3\" t=\"inlineStr\"><is><t>tarih</t></is></c></row>"
            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Ankara</t></is></c><c r=\"B2\"><v>12.5</v></c>"
            "<c r=\"C2\" s=\"1\"><v>45292.0</v></c></row>"
            "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>a;b</t></is></c>"
            "<c r=\"B3\" t=\"inlineStr\"><is><t>06100</t></is></c>"
            "<c r=\"C3\" t=\"inlineStr\"><is><t>31.02.2026</t></is></c></row></sheetData></worksheet>");
}

// An SQL result: sheet "SQL", no tags, typed values as typed cells, widths none.
TEST(ExcelAktar, SqlResultTypedValues) {
  GeciciKlasor k;
  // Only the year is set, and the cell comes out as 45292.0, the same serial as 01.01.2024 above.
  xlsx::TarihSaat t;
  t.yil = 2024;
  auto kay = kaynak(
      1,
      [&](std::int64_t) {
        // The monostate value writes no cell, so the row jumps from A2 to C2. The bool is written
        // as the inline text TRUE.
        return Satir{Deger{std::int64_t{7}}, Deger{std::monostate{}}, Deger{t}, Deger{true}};
      },
      Basliklar{{"n", "bos", "t", "b"}});
  const std::string hedef = (k / "sql.xlsx").string();
  excel_aktar(*kay, hedef, "SQL", {});
  const std::string x = sayfa(hedef);
  EXPECT_NE(x.find("<row r=\"2\"><c r=\"A2\"><v>7</v></c><c r=\"C2\" s=\"1\"><v>45292.0</v></c>"
                   "<c r=\"D2\" t=\"inlineStr\"><is><t>TRUE</t></is></c></row>"),
            std::string::npos)
      << x;
}

// Splits one CSV line as LibreOffice writes it (comma, double quotes).
std::vector<std::vector<std::string>> csv_oku(const std::string& s) {
  // Parses the whole text into rows of fields. A quote toggles quoted mode, and inside quotes a
  // doubled quote gives one quote, while commas, LF and CR are kept as field text.
  std::vector<std::vector<std::string>> satirlar(1);
  std::string alan;
  bool tirnak = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (tirnak) {
      if (c == '"' && i + 1 < s.size() && s[i + 1] == '"') {
        alan += '"';
        ++i;
      } else if (c == '"') {
        tirnak = false;
      } else {
        alan += c;
      }
    } else if (c == '"') {
      tirnak = true;
    } else if (c == ',') {
      satirlar.back().push_back(alan);
      alan.clear();
    } else if (c == '\n') {
      satirlar.back().push_back(alan);
      alan.clear();
      satirlar.emplace_back();
    } else if (c != '\r') {
      alan += c;
    }
  }
  // After a final line end the last row is empty and has no pending field, so it is removed.
  // Otherwise the pending field closes the last row.
  if (!alan.empty() || !satirlar.back().empty()) {
    satirlar.back().push_back(alan);
  } else {
    satirlar.pop_back();
  }
  return satirlar;
}

// A real spreadsheet program reads the workbook back: LibreOffice converts it to CSV (values,
// not display forms, in the en-US locale), which must match the source cell by cell.
TEST(ExcelAktar, LibreOfficeReadsTheWorkbookBack) {
  // Skipped when no libreoffice command is found on the PATH.
  if (std::system("command -v libreoffice >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed";
  }
  GeciciKlasor k;
  // Text that looks like a formula or like an XML escape must stay literal. Turkish-form numbers
  // and dates must become values. A day outside the 1900 calendar, an empty cell, XML-special
  // characters and a 16-digit code kept as text are also covered.
  const std::vector<std::vector<std::string>> kaynak_satirlar = {
      {"=1+1", "1.234,5", "01.01.2024", "2024-01-01 12:30:00", "_x0041_"},
      {" Çağ\nış ", "06100", "28.02.1900", "", "a&<b>\"c\";"},
      {"İstanbul", "-0,25", "31.12.2025 23:59:59", "2024-02-29", "1234567890123456"},
  };
  const std::vector<turler::Tur> turler_ = {turler::Tur::metin, turler::Tur::sayi_tr, turler::Tur::tarih_tr,
                                            turler::Tur::tarih_iso, turler::Tur::metin};
  auto kay = kaynak(
      static_cast<std::int64_t>(kaynak_satirlar.size()),
      [&](std::int64_t i) {
        Satir s;
        for (const auto& a : kaynak_satirlar[static_cast<std::size_t>(i)]) s.emplace_back(a);
        return s;
      },
      Basliklar{{"ad", "tutar", "tarih", "saat", "kod"}});
  const std::string hedef = (k / "lo.xlsx").string();
  excel_aktar(*kay, hedef, "Veri", turler_, {}, {}, {}, std::vector<double>{10, 12.5});

  // A profile folder of its own under the temporary folder, and a 120-second timeout, so the run
  // neither touches the user's LibreOffice profile nor hangs the test. The filter string asks for
  // comma fields and double quotes, which csv_oku expects.
  const std::string komut = "cd " + k.yol().string() + " && timeout 120 libreoffice -env:UserInstallation=file://" +
                            (k / "profil").string() +
                            " --headless --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,false,"
                            "false' --outdir " +
                            (k / "cikti").string() + " " + hedef + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(komut.c_str()), 0);
  const auto okunan = csv_oku(GeciciKlasor::oku(k / "cikti" / "lo.csv"));
  // Values come back in en-US form: numbers with a dot and dates as month/day/year. Cells the
  // export kept as text, such as 06100 and 28.02.1900, return exactly as given.
  const std::vector<std::vector<std::string>> beklenen = {
      {"ad", "tutar", "tarih", "saat", "kod"},
      {"=1+1", "1234.5", "01/01/2024", "01/01/2024 12:30:00", "_x0041_"},
      {" Çağ\nış ", "06100", "28.02.1900", "", "a&<b>\"c\";"},
      {"İstanbul", "-0.25", "12/31/2025 23:59:59", "02/29/2024", "1234567890123456"},
  };
  EXPECT_EQ(okunan, beklenen);
}

}  // namespace
