/*
 * Writes a one-sheet spreadsheet package as a zip archive through minizip. The constructor writes
 * the fixed parts (content types, relationships, workbook with the cleaned sheet name, styles) as
 * whole entries, then opens the sheet entry and leaves it open. Each satir call builds one row
 * element in the reusable tampon_ buffer and streams it into that entry, with a per-column writer
 * deciding whether a field becomes a number, a date serial or inline text. kapat appends the
 * closing tags and closes entry and archive. iptal, also run by the destructor, closes them
 * without those tags.
 */
#include "orvantis/cekirdek/xlsx.h"

#include <minizip/zip.h>
#ifdef _WIN32
#include <minizip/iowin32.h>
#endif
#include <unicode/uchar.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/cekirdek/utf8.h"

namespace orvantis::xlsx {

using metin_bicimi::kesirli_ekle;

namespace {

// Declaration put in front of every XML part, both the whole parts written by butun and the sheet
// header.
constexpr std::string_view BILDIRIM = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// The part names overridden here must match the entry names the constructor creates.
constexpr std::string_view TURLER_ =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/xl/workbook.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
    "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
    "<Override PartName=\"/xl/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
    "</Types>";

constexpr std::string_view KOK_ILISKI =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"xl/workbook.xml\"/>"
    "</Relationships>";

// rId1 is the id KITAP_SON gives the single sheet, and rId2 links the styles part.
constexpr std::string_view KITAP_ILISKI =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>"
    "</Relationships>";

// The sheet name is inserted between KITAP_BAS and KITAP_SON, inside a double-quoted attribute,
// which is why the constructor also escapes quotes in it.
constexpr std::string_view KITAP_BAS =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
    "<sheets><sheet name=\"";
constexpr std::string_view KITAP_SON = "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";

// The cellXfs order is what the cell writers rely on: s="1" is the built-in date format 14, s="2"
// the built-in date-time format 22, and s="3" bold font 1 for headers.
constexpr std::string_view STILLER =
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
    "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
    "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
    "<cellXfs count=\"4\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"14\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"22\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/></cellXfs>"
    "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
    "</styleSheet>";

constexpr std::string_view SAYFA_BAS =
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
// Freezes the first row; written only when there is a header row.
constexpr std::string_view DONDURULMUS =
    "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" "
    "state=\"frozen\"/></sheetView></sheetViews>";
// Closes the sheetData opened in the header; only kapat writes it.
constexpr std::string_view SAYFA_SON = "</sheetData></worksheet>";

// Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int64_t gun_sayisi(std::int64_t y, int m, int d) {
  // Shifting the year so March is month 0 puts the leap day at the end. Trace for 1970-01-01:
  // y=1969, era=4, yoe=369, doy=306, doe=135080, and 584388+135080-719468 gives 0.
  y -= m <= 2;
  // Makes the division round toward minus infinity for negative years.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Serial 0 of the spreadsheet is 1899-12-30; from 1900-03-01 on the distance in days is the
// serial (the spreadsheet's phantom 29 February 1900 lies before). Beyond 9999-12-31 it shows
// nothing, so such dates stay text as well.
constexpr std::int64_t EXCEL_SIFIR = gun_sayisi(1899, 12, 30);
constexpr std::int64_t EXCEL_ILK_DOGRU = gun_sayisi(1900, 3, 1);
constexpr std::int64_t EXCEL_SON = gun_sayisi(9999, 12, 31);

// Dates outside this range are written as text rather than as serials.
bool gosterilebilir(std::int64_t gun) { return gun >= EXCEL_ILK_DOGRU && gun <= EXCEL_SON; }

// Some library failures leave errno at 0; EIO stands in so the thrown error never carries the
// success code.
[[noreturn]] void sistem_hatasi(int e, const char* ne) {
  throw std::system_error(e != 0 ? e : EIO, std::generic_category(), ne);
}

// Decodes one code point of UTF-8 at `i`; returns its length.
std::size_t kod_noktasi(std::string_view s, std::size_t i, char32_t& c) {
  // sonraki always advances by at least one byte, and an ill-formed subpart yields U+FFFD. Callers
  // must pass an index inside a non-empty string.
  std::size_t j = i;
  c = utf8::sonraki(s, j);
  return j - i;
}

bool devam_bayti(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Steps back over continuation bytes to the lead byte of the last character; `s` must be
// non-empty.
char32_t son_kod_noktasi(std::string_view s) {
  std::size_t i = s.size() - 1;
  while (i > 0 && devam_bayti(s[i])) --i;
  char32_t c;
  kod_noktasi(s, i, c);
  return c;
}

// Byte length of the first `n` code points of `s` (all of `s` when it has fewer).
std::size_t ilk_kod_noktalari(std::string_view s, std::size_t n) {
  // A string of at most n bytes has at most n code points. Trace for "çay" with n=2: lead bytes
  // sit at 0, 2 and 3, and the third lead byte is found at 3, so the result is 3 bytes, "ça".
  if (s.size() <= n) return s.size();
  std::size_t sayi = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!devam_bayti(s[i])) {
      if (sayi == n) return i;
      ++sayi;
    }
  }
  return s.size();
}

bool hex_mi(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_x" + four hexadecimal digits + "_" starting at `i`.
bool kacis_dizisi(std::string_view s, std::size_t i) {
  // Requiring i+7 <= size guarantees that all seven bytes of the sequence exist before they are
  // read.
  return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && hex_mi(s[i + 2]) && hex_mi(s[i + 3]) &&
         hex_mi(s[i + 4]) && hex_mi(s[i + 5]) && s[i + 6] == '_';
}

// C0 control bytes that XML 1.0 cannot hold; tab, LF and CR are allowed.
bool gecersiz_ascii(unsigned char b) { return b < 0x20 && b != '\t' && b != '\n' && b != '\r'; }

// U+FFFE and U+FFFF in UTF-8.
bool gecersiz_bmp_sonu(std::string_view s, std::size_t i) {
  // Matches the three-byte encodings EF BF BE and EF BF BF.
  return i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
         (static_cast<unsigned char>(s[i + 2]) == 0xBE || static_cast<unsigned char>(s[i + 2]) == 0xBF);
}

// Whether anything in `s` needs escaping.
bool ozel_var(std::string_view s) {
  // Fast check, so that the common plain string is appended unchanged without the per-byte switch.
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b == '&' || b == '<' || b == '>' || gecersiz_ascii(b)) return true;
    if (b == '_' && kacis_dizisi(s, i)) return true;
    if (b == 0xEF && gecersiz_bmp_sonu(s, i)) return true;
  }
  return false;
}

void hex4_ekle(std::string& o, unsigned kod) {
  static constexpr char H[] = "0123456789ABCDEF";
  // Always four uppercase hex digits; for example, byte 0x1B becomes "_x001B_".
  o += "_x";
  o += H[(kod >> 12) & 0xF];
  o += H[(kod >> 8) & 0xF];
  o += H[(kod >> 4) & 0xF];
  o += H[kod & 0xF];
  o += '_';
}

// Appends `s` escaped for element content. One pass does the three steps: entities, the
// "_x005F_" escape of underscores that begin an "_xHHHH_" sequence of the data (overlapping ones
// each), and "_xHHHH_" for characters XML cannot hold; the sequences made by the last step are
// never escaped again because they are emitted, not scanned.
void xml_ekle(std::string& o, std::string_view s) {
  if (!ozel_var(s)) {
    o += s;
    return;
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        o += "&amp;";
        continue;
      case '<':
        o += "&lt;";
        continue;
      case '>':
        o += "&gt;";
        continue;
      // In data such as "_x0041_", only the underscore is replaced by "_x005F_" and "x0041_" is
      // copied after it, so a reader shows the literal text instead of decoding it.
      case '_':
        if (kacis_dizisi(s, i)) {
          o += "_x005F_";
          continue;
        }
        break;
      default:
        break;
    }
    if (gecersiz_ascii(b)) {
      hex4_ekle(o, b);
    } else if (b == 0xEF && gecersiz_bmp_sonu(s, i)) {
      hex4_ekle(o, static_cast<unsigned char>(s[i + 2]) == 0xBE ? 0xFFFEu : 0xFFFFu);
      // Skips the two remaining bytes of the three-byte sequence already written as an escape.
      i += 2;
    } else {
      // Other bytes, including the bytes of well-formed multibyte characters, are copied one at a
      // time.
      o += c;
    }
  }
}

template <class T>
void sayi_ekle(std::string& o, T v) {
  // 24 bytes holds any 64-bit integer in decimal, sign included.
  char b[24];
  auto [p, ec] = std::to_chars(b, b + sizeof b, v);
  o.append(b, p);
}

// ASCII takes the fast path; other code points use ICU's decimal-digit property, so digits of
// other scripts count toward the 15-digit limit.
bool rakam_mi(char32_t c) { return c < 0x80 ? (c >= '0' && c <= '9') : u_isdigit(static_cast<UChar32>(c)) != 0; }

void sayi_metni_ekle(std::string& o, double v) {
  // Whole values below 1e15 in magnitude print without a fraction, so 12.0 gives "12" while 12.5
  // goes to kesirli_ekle.
  if (v == std::trunc(v) && std::fabs(v) < 1e15) {
    sayi_ekle(o, static_cast<std::int64_t>(v));  // -0.0 becomes 0
  } else {
    kesirli_ekle(o, v);
  }
}

// The number text of a field, appended to `o`; false when the field stays text.
bool sayi_metni_ekle(std::string& o, std::string_view deger, turler::Tur tur) {
  const std::string_view s = turler::kirp(deger);
  std::size_t rakam = 0;
  bool ikinci_rakam = false;
  std::size_t sira = 0;
  // Counts digits by code point and records whether the second code point is a digit.
  for (std::size_t i = 0; i < s.size(); ++sira) {
    char32_t c;
    i += kod_noktasi(s, i, c);
    if (rakam_mi(c)) {
      ++rakam;
      if (sira == 1) ikinci_rakam = true;
    }
  }
  // The spreadsheet keeps 15 significant digits: longer numbers (accounts, cards) stay text,
  // and so do codes with leading zeros (postal codes, customer numbers).
  if (rakam > 15) return false;
  // "0123" stays text because its second code point is a digit, while "0,5" and "0" still go on to
  // be parsed.
  if (s.size() >= 2 && s[0] == '0' && ikinci_rakam) return false;
  // Parsing by column kind is done by turler::sayi; no value, NaN or infinity keeps the field as
  // text.
  const auto v = turler::sayi(s, tur);
  if (!v || !std::isfinite(*v)) return false;
  sayi_metni_ekle(o, *v);
  return true;
}

void iki_hane(std::string& o, int v) {
  o += static_cast<char>('0' + (v / 10) % 10);
  o += static_cast<char>('0' + v % 10);
}

// Text form for dates that cannot be serials. The year has at least four digits and a '-' when
// negative; time appears only when saatli; microseconds are padded to six digits, so 5000 gives
// ".005000"; the offset is written as ±HH:MM.
std::string iso_metni(const TarihSaat& t) {
  std::string o;
  std::int64_t yil = t.yil;
  if (yil < 0) {
    o += '-';
    yil = -yil;
  }
  std::string y = std::to_string(yil);
  if (y.size() < 4) o.append(4 - y.size(), '0');
  o += y;
  o += '-';
  iki_hane(o, t.ay);
  o += '-';
  iki_hane(o, t.gun);
  if (!t.saatli) return o;
  o += 'T';
  iki_hane(o, t.saat);
  o += ':';
  iki_hane(o, t.dakika);
  o += ':';
  iki_hane(o, t.saniye);
  if (t.mikro != 0) {
    std::string m = std::to_string(t.mikro);
    o += '.';
    o.append(6 - std::min<std::size_t>(6, m.size()), '0');
    o += m;
  }
  if (t.dilim_dakika) {
    int d = *t.dilim_dakika;
    o += d < 0 ? '-' : '+';
    if (d < 0) d = -d;
    iki_hane(o, d / 60);
    o += ':';
    iki_hane(o, d % 60);
  }
  return o;
}

// Significant decimal digits of an integer text (sign and leading zeros not counted).
std::size_t anlamli_rakam(std::string_view s) {
  // Keeps the last digit even when all digits are zeros, so "-000" gives 1 and "+0012" gives 2.
  std::size_t i = 0;
  while (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return s.size() - i;
}

// The reentrant localtime variants fill a caller-owned struct instead of the shared one
// std::localtime returns.
std::tm yerel_zaman() {
  const std::time_t simdi = std::time(nullptr);
  std::tm t{};
#ifdef _WIN32
  localtime_s(&t, &simdi);
#else
  localtime_r(&simdi, &t);
#endif
  return t;
}

}  // namespace

// Bijective base 26, starting from index 0. Trace for 26: n=27 gives 'A' and n=1, then 'A' again,
// so the result is "AA". Index 701 gives "ZZ".
std::string sutun_harfi(std::size_t i) {
  std::string o;
  std::size_t n = i + 1;
  while (n > 0) {
    const std::size_t k = (n - 1) % 26;
    o.insert(o.begin(), static_cast<char>('A' + k));
    n = (n - 1) / 26;
  }
  return o;
}

// Replaces the characters the spreadsheet refuses in sheet names with '_', strips apostrophes from
// both ends and caps the name at 31 code points. An empty result becomes "Sheet1", and "'Rapor'"
// becomes "Rapor".
std::string sayfa_adi(std::string_view ad) {
  std::string s(ad);
  for (char& c : s) {
    if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\') c = '_';
  }
  auto uclari_kirp = [](std::string& t, bool bas) {
    if (bas) {
      const auto i = t.find_first_not_of('\'');
      t.erase(0, i == std::string::npos ? t.size() : i);
    }
    const auto j = t.find_last_not_of('\'');
    t.erase(j == std::string::npos ? 0 : j + 1);
  };
  uclari_kirp(s, true);
  // Cuts at the byte length of the first 31 code points, so no multibyte character is split.
  s.resize(ilk_kod_noktalari(s, 31));
  // A cut can bring an inner apostrophe to the end, which the spreadsheet refuses.
  uclari_kirp(s, false);
  return s.empty() ? std::string("Sheet1") : s;
}

std::string xml(std::string_view metin) {
  std::string o;
  o.reserve(metin.size());
  xml_ekle(o, metin);
  return o;
}

std::optional<std::string> sayi_metni(std::string_view deger, turler::Tur tur) {
  std::string o;
  if (!sayi_metni_ekle(o, deger, tur)) return std::nullopt;
  return o;
}

std::string kesirli_metin(double v) {
  std::string o;
  kesirli_ekle(o, v);
  return o;
}

// ---- the writer

XlsxYazici::XlsxYazici(const std::filesystem::path& yol, std::string_view ad,
                       const std::optional<std::vector<std::string>>& basliklar,
                       const std::vector<turler::Tur>& sutun_turleri,
                       const std::optional<std::vector<double>>& genislikler, int sikistirma) {
  // Cleared so that a failed open which does not set errno reports EIO.
  errno = 0;
#ifdef _WIN32
  // Wide-character file calls, so that any file name the user chose can be created.
  zlib_filefunc64_def islevler;
  fill_win32_filefunc64W(&islevler);
  zip_ = zipOpen2_64(yol.c_str(), APPEND_STATUS_CREATE, nullptr, &islevler);
#else
  zip_ = zipOpen64(yol.c_str(), APPEND_STATUS_CREATE);
#endif
  if (zip_ == nullptr) sistem_hatasi(errno, "xlsx dosyasi acilamadi");
  try {
    // Column types beyond the spreadsheet's column limit are dropped, as the fields in those
    // columns are.
    const std::size_t n = std::min(sutun_turleri.size(), EXCEL_SUTUN);
    turler_.assign(sutun_turleri.begin(), sutun_turleri.begin() + static_cast<std::ptrdiff_t>(n));

    // Each entry is stamped with the current local time. Only the sheet entry, whose size grows
    // with the rows, is opened with the zip64 flag.
    auto ac = [&](const char* ad_, bool zip64) {
      const std::tm t = yerel_zaman();
      zip_fileinfo bilgi{};
      bilgi.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
      bilgi.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
      bilgi.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
      bilgi.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
      bilgi.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
      bilgi.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
      errno = 0;
      const int r =
          zipOpenNewFileInZip4_64(zip_, ad_, &bilgi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, sikistirma, 0,
                                  -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, zip64 ? 1 : 0);
      if (r != ZIP_OK) sistem_hatasi(errno, "xlsx girdisi acilamadi");
      // Lets sayfayi_kapat_ve_arsivi_kapat close an entry that an exception left open.
      sayfa_acik_ = true;
    };
    auto kapa = [&] {
      errno = 0;
      // Cleared before the close call, so a failed close is never attempted again.
      sayfa_acik_ = false;
      if (zipCloseFileInZip(zip_) != ZIP_OK) sistem_hatasi(errno, "xlsx girdisi kapanamadi");
    };
    // Writes one complete part: the declaration plus up to three pieces, joined and written in one
    // call.
    auto butun = [&](const char* ad_, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
      ac(ad_, false);
      std::string metin;
      metin.reserve(BILDIRIM.size() + a.size() + b.size() + c.size());
      metin += BILDIRIM;
      metin += a;
      metin += b;
      metin += c;
      yaz(metin);
      kapa();
    };

    butun("[Content_Types].xml", TURLER_);
    butun("_rels/.rels", KOK_ILISKI);
    butun("xl/_rels/workbook.xml.rels", KITAP_ILISKI);
    std::string adi = xml(sayfa_adi(ad));
    // The name sits inside a double-quoted attribute. Adding 6 steps past the inserted "&quot;" so
    // the search does not find its own output again.
    for (std::size_t i = 0; (i = adi.find('"', i)) != std::string::npos; i += 6) adi.replace(i, 1, "&quot;");
    butun("xl/workbook.xml", KITAP_BAS, adi, KITAP_SON);
    butun("xl/styles.xml", STILLER);

    // The sheet entry stays open after the constructor; every row streams into it until kapat or
    // iptal.
    ac("xl/worksheets/sheet1.xml", true);
    std::string bas;
    bas += BILDIRIM;
    bas += SAYFA_BAS;
    if (basliklar) bas += DONDURULMUS;
    if (genislikler && !genislikler->empty()) {
      bas += "<cols>";
      const std::size_t m = std::min(genislikler->size(), EXCEL_SUTUN);
      for (std::size_t i = 0; i < m; ++i) {
        bas += "<col min=\"";
        sayi_ekle(bas, i + 1);
        bas += "\" max=\"";
        sayi_ekle(bas, i + 1);
        bas += "\" width=\"";
        char b[64];
        // Column widths are written with one decimal place.
        auto [p, ec] = std::to_chars(b, b + sizeof b, (*genislikler)[i], std::chars_format::fixed, 1);
        bas.append(b, ec == std::errc() ? p : b);
        bas += "\" customWidth=\"1\"/>";
      }
      bas += "</cols>";
    }
    bas += "<sheetData>";
    yaz(bas);

    // Letters for the typed columns (at least one) are computed once; satir_yaz extends the list
    // for wider rows.
    harfleri_uzat(std::max<std::size_t>(turler_.size(), 1));
    yazicilar_.reserve(turler_.size());
    // Each column kind maps to a writer; Yazici::kalin has no column kind and is used only for the
    // header row.
    for (const turler::Tur t : turler_) {
      switch (t) {
        case turler::Tur::sayi_tr:
          yazicilar_.push_back(Yazici::sayi_tr);
          break;
        case turler::Tur::sayi_en:
          yazicilar_.push_back(Yazici::sayi_en);
          break;
        case turler::Tur::tarih_tr:
          yazicilar_.push_back(Yazici::tarih_tr);
          break;
        case turler::Tur::tarih_iso:
          yazicilar_.push_back(Yazici::tarih_iso);
          break;
        case turler::Tur::metin:
          yazicilar_.push_back(Yazici::metin);
          break;
      }
    }
    // The header goes through the normal row path with bold cells, so it becomes row 1 and counts
    // toward the row limit.
    if (basliklar) satir_yaz(*basliklar, true);
  } catch (...) {
    // Marks the writer closed, closes whatever is open while ignoring secondary errors, then
    // rethrows the original exception.
    kapali_ = true;
    try {
      sayfayi_kapat_ve_arsivi_kapat();
    } catch (...) {
    }
    throw;
  }
}

XlsxYazici::~XlsxYazici() {
  try {
    // After kapat, zip_ is null and no entry is open, so this closes nothing. Otherwise the
    // archive is closed without the closing sheet tags.
    iptal();
  } catch (...) {
  }
}

void XlsxYazici::yaz(std::string_view veri) {
  // minizip takes an unsigned length; a giant row goes in slices.
  constexpr std::size_t DILIM = std::size_t{1} << 30;
  while (!veri.empty()) {
    const std::size_t n = std::min(veri.size(), DILIM);
    errno = 0;
    if (zipWriteInFileInZip(zip_, veri.data(), static_cast<unsigned>(n)) != ZIP_OK) {
      sistem_hatasi(errno, "xlsx yazilamadi");
    }
    veri.remove_prefix(n);
  }
}

// Both closes are attempted even when the first fails; the first failure's errno is the one
// reported.
void XlsxYazici::sayfayi_kapat_ve_arsivi_kapat() {
  int hata = 0;
  bool basarisiz = false;
  if (sayfa_acik_) {
    sayfa_acik_ = false;
    errno = 0;
    if (zipCloseFileInZip(zip_) != ZIP_OK) {
      basarisiz = true;
      hata = errno;
    }
  }
  if (zip_ != nullptr) {
    void* z = zip_;
    zip_ = nullptr;  // zipClose frees the handle whatever it returns
    errno = 0;
    if (zipClose(z, nullptr) != ZIP_OK && !basarisiz) {
      basarisiz = true;
      hata = errno;
    }
  }
  if (basarisiz) sistem_hatasi(hata, "xlsx kapanamadi");
}

void XlsxYazici::kapat() {
  if (kapali_) return;
  // kapali_ also makes satir_yaz refuse further rows after this point.
  kapali_ = true;  // a failed kapat is never repeated; iptal closes what stays open
  yaz(SAYFA_SON);
  sayfayi_kapat_ve_arsivi_kapat();
}

// Can be called at any time and more than once; later calls find zip_ null and no entry open.
void XlsxYazici::iptal() {
  kapali_ = true;
  sayfayi_kapat_ve_arsivi_kapat();
}

void XlsxYazici::harfleri_uzat(std::size_t n) {
  while (harfler_.size() < n) harfler_.push_back(sutun_harfi(harfler_.size()));
}

void XlsxYazici::metin_hucre(std::string_view harf, std::string_view r, std::string_view deger, bool kalin) {
  // The byte size is checked first, because a value with more bytes than the limit may still be
  // within it in code points. A real cut is counted in kesilen_hucre_.
  if (deger.size() > EXCEL_HUCRE) {
    const std::size_t n = ilk_kod_noktalari(deger, EXCEL_HUCRE);
    if (n < deger.size()) {
      deger = deger.substr(0, n);
      ++kesilen_hucre_;
    }
  }
  // `deger` is non-empty here, because both callers skip empty fields.
  char32_t ilk;
  kod_noktasi(deger, 0, ilk);
  // xml:space="preserve" is added when the text starts or ends with whitespace or holds a newline,
  // so readers keep that whitespace.
  const bool koru =
      turler::bosluk_mu(ilk) || turler::bosluk_mu(son_kod_noktasi(deger)) || deger.find('\n') != std::string_view::npos;
  std::string& o = tampon_;
  o += "<c r=\"";
  o += harf;
  o += r;
  o += kalin ? "\" s=\"3\"" : "\"";
  o += koru ? " t=\"inlineStr\"><is><t xml:space=\"preserve\">" : " t=\"inlineStr\"><is><t>";
  xml_ekle(o, deger);
  o += "</t></is></c>";
}

void XlsxYazici::hucre(std::size_t i, std::string_view r, std::string_view deger, Yazici yazici) {
  std::string& o = tampon_;
  const std::string& harf = harfler_[i];
  switch (yazici) {
    case Yazici::sayi_tr:
    case Yazici::sayi_en: {
      // The cell opening is appended first and rolled back with resize(geri) if the field stays
      // text, which then falls through to a text cell.
      const std::size_t geri = o.size();
      o += "<c r=\"";
      o += harf;
      o += r;
      o += "\"><v>";
      if (sayi_metni_ekle(o, deger, yazici == Yazici::sayi_tr ? turler::Tur::sayi_tr : turler::Tur::sayi_en)) {
        o += "</v></c>";
        return;
      }
      o.resize(geri);
      break;
    }
    case Yazici::tarih_tr:
    case Yazici::tarih_iso: {
      const auto t = turler::tarih(deger, yazici == Yazici::tarih_tr ? turler::Tur::tarih_tr : turler::Tur::tarih_iso);
      if (!t) break;
      // Example: 2024-01-01 is day 19723, and EXCEL_SIFIR is -25569, so the serial is 45292.
      const std::int64_t gun = gun_sayisi(t->yil, t->ay, t->gun);
      if (!gosterilebilir(gun)) break;
      const int saniye = t->saat * 3600 + t->dakika * 60 + t->saniye;
      // A ':' in the text chooses the date-time style even at midnight, so "01.01.2024 00:00"
      // keeps its time format.
      const bool saatli = saniye != 0 || deger.find(':') != std::string_view::npos;
      o += "<c r=\"";
      o += harf;
      o += r;
      o += saatli ? "\" s=\"2\"><v>" : "\" s=\"1\"><v>";
      // The time of day becomes the fraction, so 12:00 adds 0.5.
      kesirli_ekle(o, static_cast<double>(gun - EXCEL_SIFIR) + saniye / 86400.0);
      o += "</v></c>";
      return;
    }
    case Yazici::kalin:
      metin_hucre(harf, r, deger, true);
      return;
    case Yazici::metin:
      break;
  }
  metin_hucre(harf, r, deger, false);
}

// Writes typed values. Empty text results produce no cell, and strings and monostate never reach
// here.
void XlsxYazici::deger_hucre(std::size_t i, std::string_view r, const Deger& deger) {
  std::string& o = tampon_;
  const std::string& harf = harfler_[i];
  auto sayi_hucre = [&](auto&& ekle) {
    o += "<c r=\"";
    o += harf;
    o += r;
    o += "\"><v>";
    ekle();
    o += "</v></c>";
  };
  auto metin = [&](std::string_view s) {
    if (!s.empty()) metin_hucre(harf, r, s, false);
  };
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          metin(v ? "TRUE" : "FALSE");
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          // The magnitude is computed in unsigned arithmetic so the most negative value negates
          // without overflow. Values of 16 or more digits stay text.
          const std::uint64_t buyukluk =
              v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
          if (buyukluk >= 1000000000000000ULL) {
            std::string s;
            sayi_ekle(s, v);
            metin(s);
          } else {
            sayi_hucre([&] { sayi_ekle(o, v); });
          }
        } else if constexpr (std::is_same_v<T, BuyukTamsayi>) {
          // Sixteen or more significant digits stay text. Shorter values are parsed into int64,
          // and the leading '+' is removed first because from_chars does not accept it.
          if (anlamli_rakam(v.metin) >= 16) {
            metin(v.metin);
          } else {
            std::int64_t n = 0;
            std::string_view t = v.metin;
            if (!t.empty() && t.front() == '+') t.remove_prefix(1);
            auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
            if (ec != std::errc() || p != t.data() + t.size()) {
              metin(v.metin);
            } else {
              sayi_hucre([&] { sayi_ekle(o, n); });
            }
          }
        } else if constexpr (std::is_same_v<T, double>) {
          // NaN and infinities cannot be cell numbers, so they are written as text.
          if (!std::isfinite(v)) {
            metin(kesirli_metin(v));
          } else {
            sayi_hucre([&] { kesirli_ekle(o, v); });
          }
        } else if constexpr (std::is_same_v<T, Ondalik>) {
          double f = 0;
          std::string_view t = v.metin;
          if (!t.empty() && t.front() == '+') t.remove_prefix(1);
          // The whole text must parse as a finite double; otherwise the original decimal text is
          // kept.
          auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), f);
          if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(f)) {
            metin(v.metin);
          } else {
            sayi_hucre([&] { kesirli_ekle(o, f); });
          }
        } else if constexpr (std::is_same_v<T, TarihSaat>) {
          const std::int64_t gun = gun_sayisi(v.yil, v.ay, v.gun);
          // Serials carry no offset, so dates with a time zone offset are written as ISO text, as
          // are dates out of range.
          if (v.dilim_dakika || !gosterilebilir(gun)) {
            metin(iso_metni(v));
            return;
          }
          double seri = static_cast<double>(gun - EXCEL_SIFIR);
          // Unlike hucre, typed date-times keep microseconds in the fraction.
          if (v.saatli) seri += (v.saat * 3600 + v.dakika * 60 + v.saniye + v.mikro / 1e6) / 86400.0;
          o += "<c r=\"";
          o += harf;
          o += r;
          o += v.saatli ? "\" s=\"2\"><v>" : "\" s=\"1\"><v>";
          kesirli_ekle(o, seri);
          o += "</v></c>";
        } else if constexpr (std::is_same_v<T, DigerDeger>) {
          metin(v.metin);
        }
        // std::string and std::monostate are handled by the caller.
      },
      deger);
}

template <class Alanlar>
void XlsxYazici::satir_yaz(const Alanlar& alanlar, bool baslik) {
  // The row limit is checked before the closed state. Row numbers are 1-based, taken from
  // satir_no_ + 1.
  if (satir_no_ >= EXCEL_SATIR) throw std::invalid_argument("Excel satir siniri asildi");
  if (kapali_) throw std::logic_error("xlsx yazici kapali");
  char rb[24];
  auto [rp, rec] = std::to_chars(rb, rb + sizeof rb, satir_no_ + 1);
  const std::string_view r(rb, static_cast<std::size_t>(rp - rb));
  std::size_t n = alanlar.size();
  bool kesildi = false;
  // Fields past the column limit are dropped; kesilen_sutun_ counts rows that lost fields, not the
  // fields themselves.
  if (n > EXCEL_SUTUN) {
    n = EXCEL_SUTUN;
    kesildi = true;
  }
  harfleri_uzat(n);
  tampon_.clear();
  tampon_ += "<row r=\"";
  tampon_ += r;
  tampon_ += "\">";
  for (std::size_t i = 0; i < n; ++i) {
    const auto& a = alanlar[i];
    // Columns without a declared type are written as text.
    const Yazici yazici = baslik ? Yazici::kalin : (i < yazicilar_.size() ? yazicilar_[i] : Yazici::metin);
    using T = std::decay_t<decltype(a)>;
    // For Deger rows, empty strings and monostate produce no cell, and strings go through the
    // column writer like plain fields.
    if constexpr (std::is_same_v<T, Deger>) {
      if (const auto* s = std::get_if<std::string>(&a)) {
        if (!s->empty()) hucre(i, r, *s, yazici);
      } else if (!std::holds_alternative<std::monostate>(a)) {
        deger_hucre(i, r, a);
      }
    } else {
      if (!a.empty()) hucre(i, r, a, yazici);
    }
  }
  tampon_ += "</row>";
  yaz(tampon_);
  ++satir_no_;
  if (kesildi) ++kesilen_sutun_;
  // A buffer that grew past 4 MiB for one large row is released, so that memory is not kept for
  // the rest of the export.
  if (tampon_.capacity() > (std::size_t{1} << 22)) std::string().swap(tampon_);
}

void XlsxYazici::satir(const std::vector<std::string>& alanlar) { satir_yaz(alanlar, false); }
void XlsxYazici::satir(const std::vector<std::string_view>& alanlar) { satir_yaz(alanlar, false); }
void XlsxYazici::satir(const std::vector<Deger>& alanlar) { satir_yaz(alanlar, false); }

}  // namespace orvantis::xlsx
