// The self-check's own pieces: the report's exact layout, the step runner, the sample file and
// the package check against a laid-out fake distribution.
#include "orvantis/oz_denetim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "ortak/gecici_gunluk.h"
#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/sorgu.h"
#include "orvantis/sistem/sql.h"

namespace od = orvantis::oz_denetim;
using orvantis::test::GeciciKlasor;

namespace {

// Every test in this file uses this fixture, so the log member lives exactly as long as one test
// body.
class OzDenetim : public ::testing::Test {
 protected:
  orvantis::test::GeciciGunluk gunluk;  // the steps' errors are logged
};

// Returns the named entry only when it holds a nested map. A missing name or an entry of another
// kind gives nullptr, so callers check before dereferencing.
const od::Harita* kayit(const od::Rapor& r, const std::string& ad) {
  const od::Deger* d = r.bul(ad);
  return d ? std::get_if<od::Harita>(&d->v) : nullptr;
}

}  // namespace

// Pins the exact text: CRLF line ends, one space of indent per nesting level, keys in first-set
// order, backslash, quote and newline escaped in strings, non-ASCII letters passed through
// unchanged, and an empty list written as [] on one line.
TEST_F(OzDenetim, RaporDuzeni) {
  od::Rapor r;
  // Setting this key again later must overwrite its value but leave it first in the output.
  r.koy("surum", od::Deger{std::string("1.0.0")});
  r.koy("derlenmis", od::Deger{true});
  r.koy("dizin", od::Deger{od::Harita{{"tamam", od::Deger{true}}, {"ms", od::Deger{std::int64_t{12}}}}});
  r.koy("yollar", od::Deger{std::vector<std::string>{"C:\\Qt\\plügin", "a\"b\n"}});
  r.koy("bos", od::Deger{std::vector<std::string>{}});
  r.koy("tamam", od::Deger{false});
  r.koy("surum", od::Deger{std::string("2")});  // keeps its first place
  EXPECT_EQ(od::rapor_metni(r),
            "{\r\n"
            " \"surum\": \"2\",\r\n"
            " \"derlenmis\": true,\r\n"
            " \"dizin\": {\r\n"
            "  \"tamam\": true,\r\n"
            "  \"ms\": 12\r\n"
            " },\r\n"
            " \"yollar\": [\r\n"
            "  \"C:\\\\Qt\\\\plügin\",\r\n"
            "  \"a\\\"b\\n\"\r\n"
            " ],\r\n"
            " \"bos\": [],\r\n"
            " \"tamam\": false\r\n"
            "}");
}

// Each step stores a map under its name: "tamam" with the callable's result, then "ms". A throwing
// callable stores false and "hata" instead, so that map has no timing.
TEST_F(OzDenetim, AdimSonuclari) {
  od::Rapor r;
  od::adim(r, "dogru", [] { return true; });
  od::adim(r, "yanlis", [] { return false; });
  od::adim(r, "hatali", []() -> bool { throw std::runtime_error("gizli mesaj /yol/dosya.csv"); });
  od::adim(r, "dogru", [] { return true; });  // replaces, keeps the place

  // Three members, not four, because re-running "dogru" replaced its entry.
  ASSERT_EQ(r.uyeler().size(), 3u);
  EXPECT_EQ(r.uyeler()[0].first, "dogru");
  const auto* d = kayit(r, "dogru");
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->size(), 2u);
  EXPECT_EQ((*d)[0].first, "tamam");
  EXPECT_TRUE(std::get<bool>((*d)[0].second.v));
  EXPECT_EQ((*d)[1].first, "ms");

  const auto* y = kayit(r, "yanlis");
  EXPECT_FALSE(std::get<bool>((*y)[0].second.v));
  EXPECT_EQ((*y)[1].first, "ms");

  const auto* h = kayit(r, "hatali");
  ASSERT_EQ(h->size(), 2u);
  EXPECT_FALSE(std::get<bool>((*h)[0].second.v));
  EXPECT_EQ((*h)[1].first, "hata");
  // The error entry must be non-empty yet carry none of the exception's message, which here holds
  // a path.
  const std::string tur = std::get<std::string>((*h)[1].second.v);
  EXPECT_EQ(tur.find("gizli"), std::string::npos);
  EXPECT_FALSE(tur.empty());
  // Either a false return or a throw is enough to mark the whole report as not OK.
  EXPECT_FALSE(r.tamam_mi());
}

// Checks the fixed sample text: semicolon-separated header, CRLF rows, comma decimals, a quoted
// field with doubled quotes and a field spanning two lines. The exact size catches any other
// change to the generated content.
TEST_F(OzDenetim, OrnekDosya) {
  const std::string m = od::ornek_metni();
  EXPECT_EQ(m.size(), 91886u);
  // rfind from position 0 is a starts-with test: it yields 0 only if the text begins with the
  // header and first row.
  EXPECT_EQ(m.rfind("no;ad;şehir;tutar;not\r\n1;Göktuğ Işıldar;Iğdır;37,01;\r\n", 0), 0u);
  EXPECT_NE(m.find("\r\n13;İlkay Büyükdağ;Çorum;481,13;€ ve ğüşıöç\r\n"), std::string::npos);
  EXPECT_NE(m.find("\r\n2;\"Selçuk \"\"Hoca\"\" Ünaldı\";Şanlıurfa;74,02;\r\n"), std::string::npos);
  EXPECT_NE(m.find("\r\n1261;Göktuğ Işıldar;Iğdır;6657,61;\"iki\r\nsatırlı\"\r\n"), std::string::npos);
  EXPECT_TRUE(m.ends_with("\r\n2000;Nurşen Çakıroğlu;İzmir;4000,00;\r\n"));
}

// Lays out a partial distribution, expects failure with a set list of missing items, then adds
// exactly those items and expects success.
TEST_F(OzDenetim, PaketDenetimi) {
  GeciciKlasor k;
  const auto paket = k.yol() / "paket";
  const auto eklenti = k.yol() / "eklenti";
  std::filesystem::create_directories(paket / "yardim" / "en");
  std::filesystem::create_directories(paket / "arayuz" / "tessarwind_tema" / "simgeler");  // empty counts
  k.yaz("paket/yardim/en/baslarken.md", "# x");
  k.yaz("paket/arayuz/urun_simgesi.svg", "<svg/>");
  std::filesystem::create_directories(eklenti / "platforms");
  std::filesystem::create_directories(eklenti / "iconengines");
#ifdef _WIN32
  k.yaz("eklenti/platforms/qoffscreen.dll", "");  // not the Windows platform
  // Upper-case plug-in names still satisfy the icon-engine requirement, since no icon entry
  // appears in the expected missing list.
  k.yaz("eklenti/iconengines/QSVGICON.DLL", "");
#else
  k.yaz("eklenti/platforms/libqxcb.txt", "");  // does not match the pattern
  k.yaz("eklenti/iconengines/LIBQSVGICON.so", "");
#endif

  od::PaketOrtami o;
  o.paket_klasoru = paket;
  o.eklenti_adaylari = {eklenti, k.yol() / "yok", eklenti};
  o.ceviri_dosyasi = k.yol() / "qtbase_tr.qm";
  o.gomulu_fusion = true;

  od::Rapor r;
  // The check returns false but still fills both report lists.
  EXPECT_FALSE(od::paket(r, o));
  auto yollar = std::get<std::vector<std::string>>(r.bul("qt_eklenti_yollari")->v);
  EXPECT_EQ(yollar, std::vector<std::string>{orvantis::disari::yol_metni(eklenti)});  // once; missing folders go
  auto eksik = std::get<std::vector<std::string>>(r.bul("paket_eksik")->v);
  // The missing list keeps a fixed order: language files, then qt: plug-in entries, then the
  // translation file by its file name.
  std::vector<std::string> beklenen = {(std::filesystem::path("diller") / "tr.json").string(),
                                       (std::filesystem::path("diller") / "en.json").string(), "qt:platform"};
#ifdef _WIN32
  beklenen.push_back("qt:stil");  // a style plug-in must come with the program there
#endif
  beklenen.push_back("qt:qtbase_tr.qm");
  EXPECT_EQ(eksik, beklenen);

  std::filesystem::create_directories(paket / "diller");
  k.yaz("paket/diller/tr.json", "{}");
  k.yaz("paket/diller/en.json", "{}");
#ifdef _WIN32
  k.yaz("eklenti/platforms/qwindows.dll", "");
  std::filesystem::create_directories(eklenti / "styles");
  k.yaz("eklenti/styles/qwindowsvistastyle.dll", "");
#else
  // Here a .so under platforms meets the requirement that the earlier .txt file did not.
  k.yaz("eklenti/platforms/libqoffscreen.so", "");
#endif
  k.yaz("qtbase_tr.qm", "");
  // A fresh report, so entries from the first check cannot carry over.
  od::Rapor r2;
  EXPECT_TRUE(od::paket(r2, o));
  EXPECT_EQ(std::get<std::vector<std::string>>(r2.bul("paket_eksik")->v), std::vector<std::string>{});
}

// The plug-in folders that exist, each once, in the order first named, however it is written.
TEST_F(OzDenetim, EklentiKlasoruBirKezYazilir) {
  namespace fs = std::filesystem;
  GeciciKlasor k;
  const auto e = k.yol() / "eklenti";
  const auto i = k.yol() / "ikinci";
  for (const auto& d : {e, i, k.yol() / "x"}) fs::create_directories(d);
  const auto yok = k.yol() / "yok";
  // Expected strings go through the same conversion as the code under test, after make_preferred,
  // so separators match on each platform.
  const auto m = [](const fs::path& p) { return orvantis::disari::yol_metni(fs::path(p).make_preferred()); };
  struct Durum {
    std::vector<fs::path> adaylar;
    std::vector<std::string> beklenen;
  };
  // Each case pairs candidates with the expected list. Missing folders and repeats are dropped.
  // Spellings of one folder (trailing dot, "..", trailing separator) collapse into the first
  // existing spelling as written. No candidates gives an empty list.
  std::vector<Durum> durumlar = {
      {{e, yok, e}, {m(e)}},
      {{i, e, i, e}, {m(i), m(e)}},
      {{yok, e / ".", k.yol() / "x" / ".." / "eklenti", e / ""}, {m(e / ".")}},
      {{}, {}},
  };
#ifdef _WIN32
  // Qt's form of the path and another letter case name the same folder there.
  std::wstring buyuk = e.wstring();
  // Only ASCII letters are changed; the result still names the same folder on a case-insensitive
  // file system.
  for (auto& c : buyuk)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  durumlar.push_back({{fs::path(e).make_preferred(), fs::path(e.generic_wstring()), fs::path(buyuk)}, {m(e)}});
#else
  // A link and its target count as one folder, and the link's spelling is kept because it comes
  // first.
  fs::create_directory_symlink(e, k.yol() / "baglanti");
  durumlar.push_back({{k.yol() / "baglanti", e, i}, {m(k.yol() / "baglanti"), m(i)}});
#endif
  for (const auto& d : durumlar) {
    od::PaketOrtami o;
    o.paket_klasoru = k.yol();
    o.eklenti_adaylari = d.adaylar;
    // Only the plug-in list matters here, so the translation path is left missing and paket's
    // return value is ignored.
    o.ceviri_dosyasi = yok;
    od::Rapor r;
    od::paket(r, o);
    // The last candidate is streamed so a failure names its case.
    EXPECT_EQ(std::get<std::vector<std::string>>(r.bul("qt_eklenti_yollari")->v), d.beklenen)
        << (d.adaylar.empty() ? std::string() : m(d.adaylar.back()));
  }
}

// The engine steps over the real modules; the package step looks beside the test program, where
// no distribution lies, so only it may fail here (the built program's own run checks it).
TEST_F(OzDenetim, MotorAdimlari) {
  GeciciKlasor k;
  // The output folder does not exist beforehand; the report is read from it afterwards, so the run
  // must create it.
  const auto klasor = k.yol() / "a" / "b";
  // A file already in the parent shows that the run leaves unrelated files untouched.
  k.yaz("ilgisiz.txt", "x");
  const int kod = od::calistir(klasor.string());
  const std::string rapor = GeciciKlasor::oku(klasor / "oz_denetim.json");
  for (const char* adim : {"dizin", "duckdb_siralama", "sql", "excel", "csv_yazici"}) {
    // Matching up to "ms" checks both that each step passed and the map layout, while the timing
    // value itself varies.
    const std::string beklenen = std::string(" \"") + adim + "\": {\r\n  \"tamam\": true,\r\n  \"ms\": ";
    EXPECT_NE(rapor.find(beklenen), std::string::npos) << adim << "\n" << rapor;
  }
  EXPECT_NE(rapor.find(" \"duckdb\": \"v1.5.5\",\r\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(klasor / "yazici_utf-8-sig.csv"));
  EXPECT_TRUE(std::filesystem::exists(klasor / "yazici_cp1254.csv"));
  EXPECT_EQ(GeciciKlasor::oku(k.yol() / "ilgisiz.txt"), "x");
  // A nonzero code is accepted only when the package step is the one that failed.
  EXPECT_TRUE(kod == 0 || rapor.find("\"paket\": {\r\n  \"tamam\": false") != std::string::npos);
}

// A path naming a regular file must make calistir throw to its caller, and no report may be
// written beside that file.
TEST_F(OzDenetim, KlasorDosyaIseHataCagiranaGider) {
  GeciciKlasor k;
  const auto dosya = k.yaz("dosya", "x");
  EXPECT_THROW(od::calistir(dosya.string()), std::exception);
  EXPECT_FALSE(std::filesystem::exists(dosya.parent_path() / "oz_denetim.json"));
}

// Each of the program's own exception kinds must be reported by its class name alone.
TEST_F(OzDenetim, ProgramHatalariSinifAdiylaYazilir) {
  const std::pair<std::exception_ptr, std::string> durumlar[] = {
      {std::make_exception_ptr(orvantis::sorgu::SorguHatasi("diger", "IOException")), "SorguHatasi"},
      {std::make_exception_ptr(orvantis::sql::SqlHatasi("sorgu", "mesaj /yol", "ParserException")), "SqlHatasi"},
      {std::make_exception_ptr(orvantis::disari::DisariHatasi(orvantis::disari::HataKodu::yer, "dosya.csv")),
       "DisariHatasi"},
      {std::make_exception_ptr(orvantis::dizin::DesteklenmeyenKodlama()), "DesteklenmeyenKodlama"},
  };
  for (const auto& [hata, ad] : durumlar) EXPECT_EQ(od::hata_turu(hata), ad);
}
