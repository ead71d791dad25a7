/*
 * Tests the xlsx module: column letters, sheet names, XML escaping, number text, and XlsxYazici.
 * XlsxYazici takes a path, a sheet name, an optional header, column tags and optional widths,
 * writes rows through satir, and finishes the archive in kapat or abandons it with iptal. Each
 * test reopens the written workbook through the minizip helpers below and compares the entry order
 * or the exact XML text. Cells are placed by column tag or by the Deger alternative they hold. The
 * tests also pin the cell-length, column and row limits and the counters kesilen_hucre and
 * kesilen_sutun.
 */
#include "orvantis/cekirdek/xlsx.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ortak/arsiv.h"
#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "ortak/python.h"
#include "orvantis/cekirdek/turler.h"

namespace {

using namespace orvantis::xlsx;
namespace turler = orvantis::turler;
using orvantis::test::GeciciKlasor;

// Every XML part the writer produces starts with this declaration.
constexpr std::string_view BILDIRIM = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Entry names of a workbook in archive order.
std::vector<std::string> girdiler(const std::filesystem::path& yol) {
  std::vector<std::string> adlar;
  unzFile z = orvantis::test::arsiv_ac(yol);
  // An empty list makes the comparison fail with a readable diff instead of touching a null
  // handle.
  if (z == nullptr) return adlar;
  // The loop ends when minizip reports the end of the list or any error.
  for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
    char ad[512];
    unz_file_info64 bilgi;
    unzGetCurrentFileInfo64(z, &bilgi, ad, sizeof ad, nullptr, 0, nullptr, 0);
    adlar.emplace_back(ad);
  }
  unzClose(z);
  return adlar;
}

// The text of one entry; unzReadCurrentFile checks the CRC at the end of the entry.
std::string girdi(const std::filesystem::path& yol, const char* ad) {
  unzFile z = orvantis::test::arsiv_ac(yol);
  // Failures come back as bracketed texts that no real part starts with, so the EXPECT diff shows
  // what went wrong.
  if (z == nullptr) return "<no archive>";
  std::string o;
  // The third argument makes the name lookup case-sensitive.
  if (unzLocateFile(z, ad, 1) == UNZ_OK && unzOpenCurrentFile(z) == UNZ_OK) {
    char b[65536];
    int n;
    while ((n = unzReadCurrentFile(z, b, sizeof b)) > 0) o.append(b, static_cast<std::size_t>(n));
    if (n < 0) o = "<crc or data error>";
    // Closing the entry is where minizip reports a CRC mismatch, so a corrupted part is caught
    // here even when every read succeeded.
    if (unzCloseCurrentFile(z) != UNZ_OK) o = "<crc error>";
  } else {
    o = "<no entry>";
  }
  unzClose(z);
  return o;
}

// Every workbook written here has this single worksheet part.
std::string sayfa(const std::filesystem::path& yol) { return girdi(yol, "xl/worksheets/sheet1.xml"); }

// The text between <sheetData> and </sheetData>.
std::string satirlar(const std::filesystem::path& yol) {
  const std::string s = sayfa(yol);
  const auto a = s.find("<sheetData>");
  const auto b = s.find("</sheetData>");
  if (a == std::string::npos || b == std::string::npos) return "<no sheetData>";
  // 11 is the length of "<sheetData>", so the result starts just after that tag.
  return s.substr(a + 11, b - a - 11);
}

// In bijective base 26 there is no zero digit: 26 gives AA, and 702 = 26 + 26·26 gives AAA. 16383,
// the last index, gives XFD, since 24·676 + 6·26 + 4 = 16384 one-based.
TEST(SutunHarfi, BijectiveBase26) {
  const std::pair<std::size_t, const char*> durumlar[] = {{0, "A"},   {25, "Z"},   {26, "AA"},   {51, "AZ"},
                                                          {52, "BA"}, {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
  for (auto [i, h] : durumlar) EXPECT_EQ(sutun_harfi(i), h) << i;
}

TEST(SayfaAdi, Cases) {
  const std::string otuz(30, 'a');
  const std::pair<std::string, std::string> durumlar[] = {
      {"a/b:c", "a_b_c"},
      {"[x]*?\\", "_x____"},
      {"'Rapor'", "Rapor"},
      {"", "Sheet1"},
      {"'''", "Sheet1"},
      {std::string(40, 'k'), std::string(31, 'k')},
      {" Rapor ", " Rapor "},
      {"it's", "it's"},
      // Cut at 31 characters would end in the inner apostrophe: it goes as well.
      {otuz + "'b", otuz},
      {std::string(29, 'a') + "''bc", std::string(29, 'a')},
      // Characters, not bytes: 40 Turkish letters keep 31 of them.
      {[] {
         // 40 two-byte letters make 80 bytes; the cut keeps 31 letters, which is 62 bytes.
         std::string s;
         for (int i = 0; i < 40; ++i) s += "ğ";
         return s;
       }(),
       [] {
         std::string s;
         for (int i = 0; i < 31; ++i) s += "ğ";
         return s;
       }()},
  };
  for (const auto& [ad, beklenen] : durumlar) EXPECT_EQ(sayfa_adi(ad), beklenen) << ad;
}

TEST(Xml, Escaping) {
  // &, < and > are escaped, but quotes are not. Text that already looks like _xHHHH_, with four
  // hex digits of either case, gets its underscore written as _x005F_ so a reader does not decode
  // it. "_x004_" has only three digits and stays as it is. Control characters other than tab, LF
  // and CR become _xHHHH_, and so do U+FFFE and U+FFFF, while U+FFFD passes through.
  const std::pair<std::string, std::string> durumlar[] = {
      {"Ankara", "Ankara"},
      {"a&b<c>d", "a&amp;b&lt;c&gt;d"},
      {"\"q\" 'a'", "\"q\" 'a'"},
      {"_x0041_", "_x005F_x0041_"},
      {"_xab1F_", "_x005F_xab1F_"},
      {"_x004_", "_x004_"},
      {"_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
      {std::string("a\x01"
                   "b"),
       "a_x0001_b"},
      {std::string("\x1f\x0b\x0c"), "_x001F__x000B__x000C_"},
      {std::string("nul\0x", 5), "nul_x0000_x"},
      {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
      {"\xEF\xBF\xBE|\xEF\xBF\xBF", "_xFFFE_|_xFFFF_"},
      {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},
      // A sequence made for a control character is not escaped again.
      {std::string("_x\x01"), "_x_x0001_"},
  };
  for (const auto& [metin, beklenen] : durumlar) EXPECT_EQ(xml(metin), beklenen) << metin;
}

TEST(KesirliMetin, ShortestRoundTripLayout) {
  // Shortest digits that read back to the same double. Whole values get ".0" appended. Values from
  // 1e-4 up to below 1e16 are written plainly, and values outside that range use a signed exponent
  // of at least two digits. Infinities become "inf" and "-inf".
  const std::pair<double, const char*> durumlar[] = {
      {0.1, "0.1"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {45292.5, "45292.5"},
      {3.0, "3.0"},
      {0.0, "0.0"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {123456.789, "123456.789"},
      {1e100, "1e+100"},
      {-1.25e-7, "-1.25e-07"},
      {45292.43767361111, "45292.43767361111"},
      {1.0 / 0.0, "inf"},
      {-1.0 / 0.0, "-inf"},
  };
  for (auto [v, beklenen] : durumlar) EXPECT_EQ(kesirli_metin(v), beklenen) << beklenen;
}

TEST(SayiMetni, TurkishAndEnglish) {
  struct D {
    const char* deger;
    turler::Tur tur;
    std::optional<std::string> beklenen;
  };
  // The result is the text that goes into <v>, or nullopt to keep the cell as text. Unsigned
  // values with a leading zero ("06100", "00") stay text. More than 15 digits in total stays text:
  // "999.999.999.999.999,5" has 16. A negative zero is written as "0".
  const D durumlar[] = {
      {"1.234,50", turler::Tur::sayi_tr, "1234.5"},
      {"1.234", turler::Tur::sayi_tr, "1234"},
      {"-05", turler::Tur::sayi_tr, "-5"},
      {"+7", turler::Tur::sayi_tr, "7"},
      {"0", turler::Tur::sayi_tr, "0"},
      {"0,5", turler::Tur::sayi_tr, "0.5"},
      {"-0", turler::Tur::sayi_tr, "0"},
      {" 12,5 ", turler::Tur::sayi_tr, "12.5"},
      {"06100", turler::Tur::sayi_tr, std::nullopt},
      {"00", turler::Tur::sayi_tr, std::nullopt},
      {"12 345", turler::Tur::sayi_tr, std::nullopt},
      {"n/a", turler::Tur::sayi_tr, std::nullopt},
      {"1234567890123456", turler::Tur::sayi_tr, std::nullopt},
      {"123456789012345", turler::Tur::sayi_tr, "123456789012345"},
      {"0,00001", turler::Tur::sayi_tr, "1e-05"},
      {"999.999.999.999.999,5", turler::Tur::sayi_tr, std::nullopt},  // 16 digits
      {"99.999.999.999.999,5", turler::Tur::sayi_tr, "99999999999999.5"},
      {"1,234.50", turler::Tur::sayi_en, "1234.5"},
      {"1.234,50", turler::Tur::sayi_en, std::nullopt},
      {"0.5", turler::Tur::sayi_en, "0.5"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(sayi_metni(d.deger, d.tur), d.beklenen) << d.deger;
}

TEST(XlsxYazici, PackageEntriesAndTexts) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  {
    // Arguments: path, sheet name, header, column tags and widths. The inner scope ends the writer
    // before the file is read back.
    XlsxYazici y(yol, "R&D \"Q\"", std::vector<std::string>{"ad", "2024"}, {turler::Tur::sayi_tr},
                 std::vector<double>{12, 8.25, 30.05});
    // The header already takes row 1, so satir_no reports 1 before any data row.
    EXPECT_EQ(y.satir_no(), 1);
    y.kapat();
  }
  EXPECT_EQ(girdiler(yol), (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/_rels/workbook.xml.rels",
                                                     "xl/workbook.xml", "xl/styles.xml", "xl/worksheets/sheet1.xml"}));
  // Unlike xml(), the sheet name inside this attribute also has its quotes escaped.
  EXPECT_EQ(girdi(yol, "xl/workbook.xml"),
            std::string(BILDIRIM) +
                "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                "<sheet name=\"R&amp;D &quot;Q&quot;\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
  EXPECT_EQ(girdi(yol, "_rels/.rels"),
            std::string(BILDIRIM) +
                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                "<Relationship Id=\"rId1\" "
                "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                "Target=\"xl/workbook.xml\"/></Relationships>");
  const std::string stiller = girdi(yol, "xl/styles.xml");
  EXPECT_EQ(stiller.rfind(BILDIRIM, 0), 0u);
  // Four cell formats cover the s values the other tests use: 1 for a date, 2 for a date with
  // time, 3 for the bold header.
  EXPECT_NE(stiller.find("<cellXfs count=\"4\">"), std::string::npos);
  EXPECT_NE(girdi(yol, "[Content_Types].xml").find("<Override PartName=\"/xl/worksheets/sheet1.xml\""),
            std::string::npos);
  // The header is text, bold, even where it looks like a number; widths have one decimal.
  EXPECT_EQ(sayfa(yol),
            std::string(BILDIRIM) +
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
                "activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>"
                "<cols><col min=\"1\" max=\"1\" width=\"12.0\" customWidth=\"1\"/>"
                "<col min=\"2\" max=\"2\" width=\"8.2\" customWidth=\"1\"/>"
                "<col min=\"3\" max=\"3\" width=\"30.1\" customWidth=\"1\"/></cols>"
                "<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\" t=\"inlineStr\"><is><t>ad</t></is></c>"
                "<c r=\"B1\" s=\"3\" t=\"inlineStr\"><is><t>2024</t></is></c></row></sheetData></worksheet>");
}

TEST(XlsxYazici, NumbersInXmlIgnoreTheCLocale) {
  // Under a Turkish C locale printf would write "12,0"; the widths must stay "12.0". Without an
  // installed Turkish locale one is compiled into the test's folder.
  GeciciKlasor yerel;
  // If no Turkish locale is installed, localedef compiles one into the temporary folder, and
  // LOCPATH makes the C library look for it there.
  bool tr = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  if (!tr && std::system("command -v localedef >/dev/null 2>&1") == 0) {
    const std::string komut = "localedef -i tr_TR -f UTF-8 " + (yerel / "tr_TR.UTF-8").string() + " >/dev/null 2>&1";
    std::system(komut.c_str());
    setenv("LOCPATH", yerel.yol().c_str(), 1);
    tr = std::setlocale(LC_ALL, "tr_TR.UTF-8") != nullptr;
  }
  if (!tr) {
    // LOCPATH is cleared before skipping so later tests see the usual locale search path.
    unsetenv("LOCPATH");
    GTEST_SKIP() << "no Turkish locale and no localedef on this machine";
  }
  char b[16];
  std::snprintf(b, sizeof b, "%.1f", 12.0);
  // Proves the comma-decimal locale really is active before the writer runs.
  EXPECT_STREQ(b, "12,0");  // the locale is in force
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  {
    XlsxYazici y(yol, "S", std::nullopt, {turler::Tur::sayi_tr, turler::Tur::tarih_tr}, std::vector<double>{12.0});
    y.satir(std::vector<std::string>{"12,5", "01.01.2024 12:00"});
    y.kapat();
  }
  // Back to the C locale, so the reading and checks below do not depend on the Turkish one.
  std::setlocale(LC_ALL, "C");
  unsetenv("LOCPATH");
  const std::string s = sayfa(yol);
  EXPECT_NE(s.find("width=\"12.0\""), std::string::npos);
  EXPECT_NE(s.find("<v>12.5</v>"), std::string::npos);
  // 45292 is the serial for 1 January 2024, and 12:00 adds half a day.
  EXPECT_NE(s.find("<v>45292.5</v>"), std::string::npos);
}

TEST(XlsxYazici, NoHeaderNoWidths) {
  GeciciKlasor k;
  for (const auto& genislik :
       {std::optional<std::vector<double>>{}, std::optional<std::vector<double>>(std::vector<double>{})}) {
    const auto yol = k / "a.xlsx";
    // Each pass builds a new writer on the same path. With no header there is no frozen pane, data
    // starts at row 1, and an empty sheet name becomes Sheet1.
    XlsxYazici y(yol, "", std::nullopt, {}, genislik);
    EXPECT_EQ(y.satir_no(), 0);
    y.satir(std::vector<std::string>{"x"});
    y.kapat();
    const std::string s = sayfa(yol);
    EXPECT_EQ(s.find("sheetViews"), std::string::npos);
    EXPECT_EQ(s.find("<cols>"), std::string::npos);
    EXPECT_EQ(satirlar(yol), "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
    EXPECT_NE(girdi(yol, "xl/workbook.xml").find("name=\"Sheet1\""), std::string::npos);
  }
}

TEST(XlsxYazici, AtMostOneColPerSheetColumn) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  // The width list is longer than the sheet's column count. Only EXCEL_SUTUN <col> elements may be
  // written, and 9.96 appears with one decimal as 10.0.
  XlsxYazici y(yol, "S", std::nullopt, {}, std::vector<double>(EXCEL_SUTUN + 5, 9.96));
  y.kapat();
  const std::string s = sayfa(yol);
  std::size_t n = 0;
  // Counts the "<col " occurrences, moving past each match.
  for (std::size_t i = 0; (i = s.find("<col ", i)) != std::string::npos; ++i) ++n;
  EXPECT_EQ(n, EXCEL_SUTUN);
  EXPECT_NE(s.find("<col min=\"16384\" max=\"16384\" width=\"10.0\" customWidth=\"1\"/></cols>"), std::string::npos);
}

TEST(XlsxYazici, EmptyHeaderListFreezesAndLeavesRowOneEmpty) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  // An empty header list, unlike nullopt, still claims row 1: that row is written with no cells
  // and the pane is frozen below it.
  XlsxYazici y(yol, "S", std::vector<std::string>{}, {});
  y.satir(std::vector<std::string>{"v"});
  y.kapat();
  EXPECT_NE(sayfa(yol).find("state=\"frozen\""), std::string::npos);
  EXPECT_EQ(satirlar(yol), "<row r=\"1\"></row><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>v</t></is></c></row>");
}

TEST(XlsxYazici, CellsByColumnType) {
  struct D {
    turler::Tur tur;
    std::string deger;
    std::string hucre;  // cell text in row 2, column A; empty: no cell
  };
  // koru adds xml:space="preserve". The table expects it for leading or trailing whitespace,
  // including NBSP, and for an inner LF, but not for an inner CR.
  auto metin = [](const std::string& t, bool koru = false) {
    return std::string("<c r=\"A2\" t=\"inlineStr\"><is><t") + (koru ? " xml:space=\"preserve\"" : "") + ">" + t +
           "</t></is></c>";
  };
  // A number cell carries no t attribute; its value sits in <v>.
  auto sayi = [](const std::string& v) { return "<c r=\"A2\"><v>" + v + "</v></c>"; };
  // stil is 1 for a date without a time and 2 for one with a time.
  auto tarih = [](char stil, const std::string& v) {
    return std::string("<c r=\"A2\" s=\"") + stil + "\"><v>" + v + "</v></c>";
  };
  // Serial 61 for 1 March 1900 counts Excel's 29 February 1900 as day 60, and earlier dates stay
  // text. The 9999 case is 2958465 + 86399/86400. The ISO case drops the .250 because tarih keeps
  // whole seconds, so 10:30:15 is 37815/86400, about 0.43767361111.
  const D durumlar[] = {
      {turler::Tur::sayi_tr, "12,5", sayi("12.5")},
      {turler::Tur::sayi_tr, "06100", metin("06100")},
      {turler::Tur::sayi_tr, "1234567890123456", metin("1234567890123456")},
      {turler::Tur::sayi_tr, "abc", metin("abc")},
      {turler::Tur::sayi_tr, " 5", sayi("5")},
      {turler::Tur::sayi_en, "1,234.50", sayi("1234.5")},
      {turler::Tur::tarih_tr, "01.01.2024", tarih('1', "45292.0")},
      {turler::Tur::tarih_tr, "01.01.2024 12:00", tarih('2', "45292.5")},
      {turler::Tur::tarih_tr, "01.03.1900", tarih('1', "61.0")},
      {turler::Tur::tarih_tr, "28.02.1900", metin("28.02.1900")},
      {turler::Tur::tarih_tr, "31.12.1899", metin("31.12.1899")},
      {turler::Tur::tarih_tr, "31.02.2026", metin("31.02.2026")},
      {turler::Tur::tarih_tr, "31.12.9999 23:59:59", tarih('2', "2958465.999988426")},
      {turler::Tur::tarih_iso, "2024-01-01 00:00", tarih('2', "45292.0")},
      {turler::Tur::tarih_iso, "2024-01-01T10:30:15.250", tarih('2', "45292.43767361111")},
      {turler::Tur::tarih_iso, "2024-01-01", tarih('1', "45292.0")},
      {turler::Tur::metin, "12,5", metin("12,5")},
      {turler::Tur::metin, "=1+1", metin("=1+1")},
      {turler::Tur::metin, " lead", metin(" lead", true)},
      {turler::Tur::metin, "trail\t", metin("trail\t", true)},
      {turler::Tur::metin, "a\nb", metin("a\nb", true)},
      {turler::Tur::metin, "a\u00A0", metin("a\u00A0", true)},
      {turler::Tur::metin, "a\rb", metin("a\rb")},
      {turler::Tur::metin, "x_x0041_", metin("x_x005F_x0041_")},
      {turler::Tur::metin, std::string("c\x01"), metin("c_x0001_")},
      {turler::Tur::metin, "", ""},
  };
  GeciciKlasor k;
  for (const auto& d : durumlar) {
    const auto yol = k / "a.xlsx";
    XlsxYazici y(yol, "S", std::vector<std::string>{"h"}, {d.tur});
    y.satir(std::vector<std::string>{d.deger});
    y.kapat();
    // The header row is the same every time; row 2 holds the case's single cell.
    EXPECT_EQ(satirlar(yol),
              "<row r=\"1\"><c r=\"A1\" s=\"3\" t=\"inlineStr\"><is><t>h</t></is></c></row><row r=\"2\">" + d.hucre +
                  "</row>")
        << turler::tur_metni(d.tur) << " " << d.deger;
  }
}

TEST(XlsxYazici, EmptyValuesKeepTheirColumnsAndExtraColumnsAreText) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  // Only column A has a tag, so "Ankara" fails the number reading and stays text, and columns C
  // and D are written as text. Empty strings and monostate write no cell but keep the later cells
  // in their own columns.
  XlsxYazici y(yol, "S", std::nullopt, {turler::Tur::sayi_tr});
  y.satir(std::vector<std::string>{"Ankara", "", "12,5", "7"});
  y.satir(std::vector<Deger>{std::monostate{}, std::string(""), std::string("x")});
  y.kapat();
  EXPECT_EQ(satirlar(yol),
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Ankara</t></is></c>"
            "<c r=\"C1\" t=\"inlineStr\"><is><t>12,5</t></is></c>"
            "<c r=\"D1\" t=\"inlineStr\"><is><t>7</t></is></c></row>"
            "<row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>x</t></is></c></row>");
}

TEST(XlsxYazici, TypedValues) {
  auto ts = [](std::int64_t y, int a, int g, bool saatli, int s = 0, int d = 0, int sn = 0, int mk = 0,
               std::optional<int> dilim = std::nullopt) {
    TarihSaat t;
    // Each field is set in turn with the comma operator.
    t.yil = y, t.ay = a, t.gun = g, t.saatli = saatli, t.saat = s, t.dakika = d, t.saniye = sn, t.mikro = mk;
    t.dilim_dakika = dilim;
    return Deger{t};
  };
  auto metin = [](const std::string& t) { return "<c r=\"A1\" t=\"inlineStr\"><is><t>" + t + "</t></is></c>"; };
  auto sayi = [](const std::string& v) { return "<c r=\"A1\"><v>" + v + "</v></c>"; };
  auto tarih = [](char stil, const std::string& v) {
    return std::string("<c r=\"A1\" s=\"") + stil + "\"><v>" + v + "</v></c>";
  };
  // bool becomes the text TRUE or FALSE. Integers beyond 15 digits become text, and so do
  // non-finite doubles. Ondalik is written in shortest form, so "1.10" becomes 1.1. TarihSaat
  // counts microseconds: 12:00:00.5 gives 43200.5/86400. With a zone offset, before 1 March 1900
  // or after 9999, the date is written as ISO text; -330 minutes shows as -05:30.
  const std::pair<Deger, std::string> durumlar[] = {
      {Deger{true}, metin("TRUE")},
      {Deger{false}, metin("FALSE")},
      {Deger{std::int64_t{1000000000000000}}, metin("1000000000000000")},
      {Deger{std::int64_t{-1000000000000000}}, metin("-1000000000000000")},
      {Deger{std::int64_t{999999999999999}}, sayi("999999999999999")},
      {Deger{std::int64_t{-42}}, sayi("-42")},
      {Deger{std::numeric_limits<std::int64_t>::min()}, metin("-9223372036854775808")},
      {Deger{BuyukTamsayi{"170141183460469231731687303715884105727"}},
       metin("170141183460469231731687303715884105727")},
      {Deger{BuyukTamsayi{"12"}}, sayi("12")},
      {Deger{2.5}, sayi("2.5")},
      {Deger{3.0}, sayi("3.0")},
      {Deger{std::numeric_limits<double>::infinity()}, metin("inf")},
      {Deger{-std::numeric_limits<double>::infinity()}, metin("-inf")},
      {Deger{std::numeric_limits<double>::quiet_NaN()}, metin("nan")},
      {Deger{Ondalik{"1.10"}}, sayi("1.1")},
      {Deger{Ondalik{"-0.001"}}, sayi("-0.001")},
      {ts(2024, 1, 1, false), tarih('1', "45292.0")},
      {ts(2024, 1, 1, true), tarih('2', "45292.0")},
      {ts(2024, 1, 1, true, 12, 0, 0, 500000), tarih('2', "45292.500005787035")},
      {ts(2024, 1, 1, true, 0, 0, 0, 0, 0), metin("2024-01-01T00:00:00+00:00")},
      {ts(2024, 1, 1, true, 1, 2, 3, 450, -330), metin("2024-01-01T01:02:03.000450-05:30")},
      {ts(1899, 12, 31, false), metin("1899-12-31")},
      {ts(1900, 2, 28, true, 23, 59, 59), metin("1900-02-28T23:59:59")},
      {ts(10000, 1, 1, false), metin("10000-01-01")},
      {ts(12345, 6, 7, true, 8, 9, 10), metin("12345-06-07T08:09:10")},
      {Deger{DigerDeger{"12:30:00"}}, metin("12:30:00")},
      {Deger{DigerDeger{""}}, ""},
      {Deger{std::monostate{}}, ""},
  };
  GeciciKlasor k;
  for (const auto& [deger, hucre] : durumlar) {
    const auto yol = k / "a.xlsx";
    XlsxYazici y(yol, "S", std::nullopt, {});
    y.satir(std::vector<Deger>{deger});
    y.kapat();
    EXPECT_EQ(satirlar(yol), "<row r=\"1\">" + hucre + "</row>") << hucre;
  }
}

TEST(XlsxYazici, CellAndColumnLimits) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  // 40000 two-byte letters; the limit counts characters, so the cut keeps EXCEL_HUCRE of them.
  std::string uzun;
  for (int i = 0; i < 40000; ++i) uzun += "ş";
  std::string kesik;
  for (std::size_t i = 0; i < EXCEL_HUCRE; ++i) kesik += "ş";
  XlsxYazici y(yol, "S", std::vector<std::string>{uzun}, {});
  // A cut header cell already counts toward kesilen_hucre.
  EXPECT_EQ(y.kesilen_hucre(), 1);
  y.satir(std::vector<std::string>{uzun, std::string(EXCEL_HUCRE, 'a')});
  // A value of exactly EXCEL_HUCRE characters is not cut, so only the long value adds one.
  EXPECT_EQ(y.kesilen_hucre(), 2);
  std::vector<std::string> genis(20000, "v");
  y.satir(genis);
  // The 20000 values reach past XFD. Cells beyond it are dropped, and this over-wide row raises
  // kesilen_sutun to 1.
  EXPECT_EQ(y.kesilen_sutun(), 1);
  y.kapat();
  const std::string s = satirlar(yol);
  EXPECT_NE(s.find("<c r=\"A1\" s=\"3\" t=\"inlineStr\"><is><t>" + kesik + "</t>"), std::string::npos);
  EXPECT_NE(s.find("<c r=\"A2\" t=\"inlineStr\"><is><t>" + kesik + "</t>"), std::string::npos);
  EXPECT_NE(s.find("<c r=\"XFD3\" t=\"inlineStr\"><is><t>v</t></is></c></row>"), std::string::npos);
  EXPECT_EQ(s.find("XFE3"), std::string::npos);
}

TEST(XlsxYazici, RowLimitWithHeader) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  XlsxYazici y(yol, "S", std::vector<std::string>{"h"}, {}, std::nullopt, 0);
  const std::vector<std::string> bos;
  // The header plus EXCEL_SATIR - 1 empty rows fill the sheet to row 1048576; an empty row is
  // written as <row> with no cells.
  for (std::int64_t i = 1; i < EXCEL_SATIR; ++i) y.satir(bos);
  EXPECT_EQ(y.satir_no(), EXCEL_SATIR);
  try {
    y.satir(std::vector<std::string>{"x"});
    FAIL() << "no row-limit error";
  } catch (const std::invalid_argument& e) {
    // The limit error leaves satir_no unchanged, and the file can still be closed.
    EXPECT_STREQ(e.what(), "Excel satir siniri asildi");
  }
  EXPECT_EQ(y.satir_no(), EXCEL_SATIR);
  y.kapat();
  const std::string s = sayfa(yol);
  EXPECT_NE(s.find("<row r=\"1048576\"></row></sheetData></worksheet>"), std::string::npos);
  EXPECT_EQ(s.find("<row r=\"1048577\""), std::string::npos);
}

TEST(XlsxYazici, RowLimitWithoutHeader) {
  GeciciKlasor k;
  XlsxYazici y(k / "a.xlsx", "S", std::nullopt, {}, std::nullopt, 0);
  const std::vector<std::string> bos;
  // Without a header, all EXCEL_SATIR rows take data before the next one throws.
  for (std::int64_t i = 0; i < EXCEL_SATIR; ++i) y.satir(bos);
  EXPECT_THROW(y.satir(bos), std::invalid_argument);
  y.kapat();
}

TEST(XlsxYazici, CloseTwiceAbandonAfterCloseAndSheetHasZip64Header) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  XlsxYazici y(yol, "S", std::nullopt, {});
  y.satir(std::vector<std::string>{"x"});
  y.kapat();
  const std::string once = GeciciKlasor::oku(yol);
  // A second kapat, and then iptal, must leave the closed file byte-for-byte unchanged.
  y.kapat();
  y.iptal();
  EXPECT_EQ(GeciciKlasor::oku(yol), once);
  EXPECT_EQ(sayfa(yol).find("</worksheet>"), sayfa(yol).rfind("</worksheet>"));
  // The sheet's local header carries the ZIP64 extra field (id 1) whatever its size.
  const std::string ad = "xl/worksheets/sheet1.xml";
  const auto yer = once.find(ad);
  ASSERT_NE(yer, std::string::npos);
  ASSERT_GE(yer, 30u);
  // A local file header is 30 fixed bytes followed by the name. Offset 28 holds the extra-field
  // length as a little-endian u16.
  const auto bas = yer - 30;
  ASSERT_EQ(once.substr(bas, 4), std::string("PK\x03\x04", 4));
  const auto u16 = [&](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(once[i])) |
           (static_cast<unsigned>(static_cast<unsigned char>(once[i + 1])) << 8);
  };
  ASSERT_GE(u16(bas + 28), 4u);
  // The extra field starts right after the name, and its first u16 is the header id.
  EXPECT_EQ(u16(yer + ad.size()), 1u);
  // The fixed entries carry none.
  EXPECT_EQ(u16(28), 0u);
}

TEST(XlsxYazici, AbandonedWorkbookIsClosedAndRowsRefused) {
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  XlsxYazici y(yol, "S", std::nullopt, {});
  y.satir(std::vector<std::string>{"x"});
  y.iptal();
  // After iptal the file still exists, and further rows throw; the kapat that follows must not
  // throw.
  EXPECT_TRUE(std::filesystem::exists(yol));
  EXPECT_ANY_THROW(y.satir(std::vector<std::string>{"y"}));
  y.kapat();
}

TEST(XlsxYazici, MissingFolderIsSystemError) {
  GeciciKlasor k;
  // The constructor fails at once when the parent folder does not exist.
  EXPECT_THROW(XlsxYazici(k / "yok" / "a.xlsx", "S", std::nullopt, {}), std::system_error);
}

// Reads a workbook with openpyxl, as a user's spreadsheet tooling would.
TEST(XlsxYazici, OpenpyxlReadsTypedCells) {
  const std::string python = orvantis::test::python_openpyxl();
  // An empty string means no interpreter with openpyxl was found.
  if (python.empty()) GTEST_SKIP() << "python3-openpyxl is not installed";
  GeciciKlasor k;
  const auto yol = k / "a.xlsx";
  {
    XlsxYazici y(yol, "Veri", std::vector<std::string>{"ad", "tutar", "tarih", "saat"},
                 {turler::Tur::metin, turler::Tur::sayi_tr, turler::Tur::tarih_tr, turler::Tur::tarih_iso},
                 std::vector<double>{10, 12});
    // openpyxl must see "=1+1", "06100" and "28.02.1900" as strings rather than a formula, a
    // number or a date. Blank values give no cell, true reads as the string 'TRUE', and the header
    // is bold with the pane frozen at A2.
    y.satir(std::vector<std::string>{"=1+1", "1.234,5", "01.01.2024", "2024-01-01 12:30:00"});
    y.satir(std::vector<std::string>{" Çağ\nış ", "06100", "28.02.1900", ""});
    y.satir(std::vector<Deger>{Deger{std::string("a&<b>")}, Deger{2.5}, Deger{true}, Deger{std::monostate{}}});
    y.kapat();
  }
  const auto betik = k.yaz("oku.py",
                           "import sys, openpyxl\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "ws = wb.active\n"
                           "out = [ws.title, str(ws.freeze_panes)]\n"
                           "for row in ws.iter_rows():\n"
                           "    for c in row:\n"
                           "        if c.value is not None:\n"
                           "            out.append('%s|%s|%r|%s' % (c.coordinate, type(c.value).__name__, c.value, "
                           "c.font.b))\n"
                           "open(sys.argv[2], 'w', encoding='utf-8').write('\\n'.join(out))\n");
  const auto cikti = k / "cikti.txt";
  const std::string komut = python + " " + betik.string() + " " + yol.string() + " " + cikti.string();
  // A nonzero exit status means the script failed to load the workbook or to write its output.
  ASSERT_EQ(std::system(komut.c_str()), 0);
  EXPECT_EQ(GeciciKlasor::oku(cikti),
            "Veri\nA2\n"
            "A1|str|'ad'|True\nB1|str|'tutar'|True\nC1|str|'tarih'|True\nD1|str|'saat'|True\n"
            "A2|str|'=1+1'|False\nB2|float|1234.5|False\n"
            "C2|datetime|datetime.datetime(2024, 1, 1, 0, 0)|False\n"
            "D2|datetime|datetime.datetime(2024, 1, 1, 12, 30)|False\n"
            "A3|str|' Çağ\\nış '|False\nB3|str|'06100'|False\nC3|str|'28.02.1900'|False\n"
            "A4|str|'a&<b>'|False\nB4|float|2.5|False\nC4|str|'TRUE'|False");
}

}  // namespace
