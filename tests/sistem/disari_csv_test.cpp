// CSV writer (modes, quoting, line ends, encodings), text forms of values, and the CSV export
// job over rows already decoded (cancel, progress, free space, full disk).
#include <gtest/gtest.h>
#include <signal.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mount.h>
#include <sys/resource.h>
#endif

#include <cmath>

#include "ortak/gecici_gunluk.h"
#include "ortak/gecici_klasor.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::test::GeciciKlasor;

namespace {

std::string s(const fs::path& p) { return yol_metni(p); }

// Runs `yaz` on a writer over a new file and returns the file's bytes.
template <class F>
std::string yazdir(const CsvBicimi& bicim, F yaz, bool bom = true) {
  GeciciKlasor k;
  {
    CikisDosyasi f(k / "c.csv");
    CsvYazici y(f, bicim, bom);
    yaz(y);
    // The inner block ends the writer and the file before the bytes are read back, and kapat is
    // called while the writer still exists, so the result is what the file holds once both are
    // gone.
    f.kapat();
  }
  return GeciciKlasor::oku(k / "c.csv");
}

// The names are sorted because directory iteration order is unspecified, so tests can compare
// against a fixed vector.
std::vector<std::string> klasordekiler(const fs::path& k) {
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(k)) adlar.push_back(s(e.path().filename()));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

Satir satir(std::initializer_list<Deger> d) { return Satir(d); }

// A row source of `n` rows "i;x", in batches of `parti`.
SatirKaynagi satir_kaynagi(std::int64_t n, std::int64_t parti, std::optional<std::vector<std::string>> baslik,
                           std::int64_t boyut = 0) {
  // The counter i is kept inside the mutable lambda, so each call continues where the last
  // stopped. For n=5 and parti=2 the batches hold 2, 2 and 1 rows, then nullopt ends the source.
  auto dizi = [n, parti, i = std::int64_t{0}]() mutable -> std::optional<SatirPartisi> {
    if (i >= n) return std::nullopt;
    SatirPartisi p;
    for (std::int64_t k = 0; k < parti && i < n; ++k, ++i) p.push_back(Satir{i, std::string("x")});
    return p;
  };
  // n is the total that progress reports (the second number at 346), and boyut is the size
  // estimate that the free-space check in BosYerIhtiyaci measures.
  return SatirKaynagi(dizi, n, std::move(baslik), boyut);
}

}  // namespace

TEST(DisariDeger, Kesirli) {
  struct Durum {
    double v;
    const char* metin;
  } durumlar[] = {
      {1.0, "1.0"},
      {1.5, "1.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {0.00012345, "0.00012345"},
      {123.456, "123.456"},
      {-2.5e-7, "-2.5e-07"},
      {1e100, "1e+100"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {static_cast<double>(0.1f), "0.10000000149011612"},
      {1000000.0, "1000000.0"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
      {NAN, "nan"},
  };
  // Per the table, values from 1e-4 up to below 1e16 print in fixed notation with at least one
  // decimal, so 1e15 keeps ".0". Other finite values use an exponent of at least two digits, as in
  // 1e-05. Each value gets the shortest digits that read back to the same double, so 0.1f widened
  // to double shows its full 0.10000000149011612.
  for (const auto& d : durumlar) EXPECT_EQ(kesirli(d.v), d.metin) << d.metin;
}

// Per the table, the year is padded to four digits (33 gives 0033), and time appears only when
// saatli is set. mikro prints as six digits (123 gives .000123), and dilim_dakika 180 becomes
// +03:00.
TEST(DisariDeger, Metinler) {
  orvantis::xlsx::TarihSaat gun;
  gun.yil = 2024;
  gun.ay = 3;
  gun.gun = 5;
  auto an = gun;
  an.saatli = true;
  an.saat = 7;
  an.dakika = 8;
  an.saniye = 9;
  auto kesirli_an = an;
  kesirli_an.mikro = 123;
  auto dilimli = an;
  dilimli.dilim_dakika = 180;
  auto eski = gun;
  eski.yil = 33;
  struct Durum {
    Deger d;
    const char* metin;
  } durumlar[] = {
      {std::monostate{}, ""},
      {std::string("metin"), "metin"},
      {true, "True"},
      {false, "False"},
      {std::int64_t{-42}, "-42"},
      {std::int64_t{0}, "0"},
      {1.5, "1.5"},
      {orvantis::xlsx::Ondalik{"12.50"}, "12.50"},
      {orvantis::xlsx::BuyukTamsayi{"170141183460469231731687303715884105727"},
       "170141183460469231731687303715884105727"},
      {gun, "2024-03-05"},
      {eski, "0033-03-05"},
      {an, "2024-03-05 07:08:09"},
      {kesirli_an, "2024-03-05 07:08:09.000123"},
      {dilimli, "2024-03-05 07:08:09+03:00"},
      {orvantis::xlsx::DigerDeger{"01:02:03"}, "01:02:03"},
  };
  for (const auto& d : durumlar) EXPECT_EQ(deger_metni(d.d), d.metin) << d.metin;
}

TEST(DisariYazici, UcSatirHerKodlamada) {
  SatirPartisi uc{
      satir({std::string("kod"), std::string("şehir"), std::string("not")}),
      satir({std::string("1"), std::string("İzmir"), std::string("a;\"b\"")}),
      satir({std::string("2"), std::string("Iğdır"), std::string("€ 5 中")}),
  };
  const std::string govde =
      "kod;şehir;not\r\n"
      "1;İzmir;\x22\x61\x3B\x22\x22\x62\x22\x22\x22\r\n"
      "2;Iğdır;€ 5 中\r\n";
  // The replacement counter is reset so that the only unencodable character in these runs, 中 in
  // cp1254, shows as exactly 1 at 249; the UTF-8 runs before it must leave it at 0.
  sayaci_sifirla();
  EXPECT_EQ(yazdir({"utf-8-sig", ";", "\r\n"}, [&](CsvYazici& y) { y.satirlar(uc); }), "\xEF\xBB\xBF" + govde);
  EXPECT_EQ(sayac(), 0);
  EXPECT_EQ(yazdir({"utf-8", ";", "\r\n"}, [&](CsvYazici& y) { y.satirlar(uc); }), govde);
  // Passing false for bom drops the byte-order mark even though the encoding is utf-8-sig.
  EXPECT_EQ(yazdir(
                {"utf-8-sig", ";", "\r\n"}, [&](CsvYazici& y) { y.satirlar(uc); }, false),
            govde);
  // In cp1254 the Turkish letters and € map to single bytes while 中 becomes '?'. The field holding
  // ';' and quotes is quoted, with its inner quotes doubled.
  EXPECT_EQ(yazdir({"cp1254", ";", "\r\n"}, [&](CsvYazici& y) { y.satirlar(uc); }),
            "kod;\xFE"
            "ehir;not\r\n"
            "1;\xDDzmir;\"a;\"\"b\"\"\"\r\n"
            "2;I\xF0"
            "d\xFDr;\x80 5 ?\r\n");
  EXPECT_EQ(sayac(), 1);
}

// Per the table, a record of one empty field is written as "" so it is not a blank line, while a
// record with no fields is only a line end. A field is quoted only for the separator, a quote, CR
// or LF, so spaces and commas stay bare under ';'. A nullopt line end means CRLF.
TEST(DisariYazici, AlanKurallari) {
  struct Durum {
    CsvBicimi bicim;
    std::vector<std::vector<std::string>> satirlar;
    std::string beklenen;
  } durumlar[] = {
      {{"utf-8", ";", "\r\n"}, {{""}}, "\"\"\r\n"},
      {{"utf-8", ";", "\n"}, {{}}, "\n"},
      {{"utf-8", ";", "\r\n"}, {{"", "", ""}}, ";;\r\n"},
      {{"utf-8", ";", "\r\n"}, {{" a ", "b,c"}}, " a ;b,c\r\n"},
      {{"utf-8", ",", "\r\n"}, {{" a ", "b,c"}}, " a ,\"b,c\"\r\n"},
      {{"utf-8", "\t", "\n"}, {{"a\tb", "c\rd", "e\nf"}}, "\"a\tb\"\t\"c\rd\"\t\"e\nf\"\n"},
      {{"utf-8", "|", std::nullopt}, {{"a|b", "q\"q"}, {"x"}}, "\"a|b\"|\"q\"\"q\"\r\nx\r\n"},
  };
  for (const auto& d : durumlar)
    EXPECT_EQ(yazdir(d.bicim, [&](CsvYazici& y) { y.satirlar(d.satirlar); }), d.beklenen) << d.beklenen;

  // A character that needs quotes is found wherever it stands in a long field.
  for (char ozel : {';', '"', '\r', '\n'}) {
    // Every position 0 to 19 is tried so that a scan which skips some stretch of a long field
    // fails. A quote adds one more quote at that same position when it is doubled.
    for (std::size_t yer = 0; yer < 20; ++yer) {
      std::string alan(20, 'x');
      alan[yer] = ozel;
      std::string beklenen = alan;
      if (ozel == '"') beklenen.insert(yer, 1, '"');
      EXPECT_EQ(yazdir({"utf-8", ";", "\n"},
                       [&](CsvYazici& y) { y.satirlar(std::vector<std::vector<std::string>>{{alan}}); }),
                "\"" + beklenen + "\"\n")
          << static_cast<int>(ozel) << " " << yer;
    }
  }
  EXPECT_EQ(yazdir({"utf-8", ";", "\n"},
                   [&](CsvYazici& y) {
                     // Commas are not special under ';', and the two high bytes pass through
                     // unchanged and unquoted.
                     y.satirlar(std::vector<std::vector<std::string>>{{std::string(19, ',') + "\x80\xFF"}});
                   }),
            std::string(19, ',') + "\x80\xFF\n");

  SatirPartisi sql{satir({std::monostate{}, true, 1.5}), satir({std::monostate{}})};
  // A null writes as an empty field and a bool as True. A row holding only a null becomes "", like
  // a single empty string.
  EXPECT_EQ(yazdir({"utf-8", ";", "\r\n"}, [&](CsvYazici& y) { y.satirlar(sql); }), ";True;1.5\r\n\"\"\r\n");
}

TEST(DisariYazici, HamVeKod) {
  // In raw mode each record is written as it stands, plus "\n". A record ending in CR therefore
  // ends in CRLF, and the empty record becomes a bare line end. The BOM rule still applies, as 296
  // shows.
  KayitPartisi kayitlar{"a;b\r", "\"x\r\ny\";z", "", "son"};
  EXPECT_EQ(yazdir({"utf-8", ";", std::nullopt}, [&](CsvYazici& y) { y.ham(kayitlar); }),
            "a;b\r\n\"x\r\ny\";z\n\nson\n");
  EXPECT_EQ(yazdir({"utf-8-sig", ";", std::nullopt}, [&](CsvYazici& y) { y.ham(kayitlar); }),
            "\xEF\xBB\xBF"
            "a;b\r\n\"x\r\ny\";z\n\nson\n");

  struct Durum {
    std::string kaynak_kodlama, hedef;
    KayitPartisi kayitlar;
    std::string beklenen;
    std::int64_t sayi;
  } durumlar[] = {
      {"cp1254", "utf-8", {"\xFE;\x81\r", "\"a\r\nb\""}, "ş;\xEF\xBF\xBD\r\n\"a\r\nb\"\n", 0},
      {"cp1254", "cp1252", {"\xFE;\x81", "\xE7"}, "?;?\n\xE7\n", 2},
      {"cp1252", "cp1254", {"\xE9\x80"}, "\xE9\x80\n", 0},
      {"utf-8", "cp1254", {"şİ;中", "x"}, "\xFE\xDD;?\nx\n", 1},
      // A UTF-8 file with a record in Windows-1254: that record is decoded as the table shows it.
      {"utf-8", "utf-8", {"ş", "\xFE\xFD"}, "ş\nşı\n", 0},
      {"utf-8", "cp1254", {"ğ", "\xFE\xFD\r"}, "\xF0\n\xFE\xFD\r\n", 0},
  };
  for (const auto& d : durumlar) {
    sayaci_sifirla();
    // Per the table, only characters replaced with '?' in the target encoding are counted. The
    // cp1254 byte with no character becomes U+FFFD in UTF-8 and counts 0, while cp1254 to cp1252
    // replaces ş and that byte and counts 2. A CR ending a record is kept and "\n" is added.
    EXPECT_EQ(yazdir({d.hedef, ";", std::nullopt}, [&](CsvYazici& y) { y.kod(d.kayitlar, d.kaynak_kodlama); }),
              d.beklenen)
        << d.kaynak_kodlama << " -> " << d.hedef;
    EXPECT_EQ(sayac(), d.sayi) << d.kaynak_kodlama << " -> " << d.hedef;
  }
}

TEST(DisariYazici, BilinmeyenKodlamaReddedilir) {
  GeciciKlasor k;
  CikisDosyasi f(k / "c.csv");
  // An unknown encoding name is rejected when the writer is built, before anything is written.
  EXPECT_THROW(CsvYazici(f, CsvBicimi{"latin-9", ";", std::nullopt}), std::invalid_argument);
}

TEST(DisariCsvAktar, SatirKaynagi) {
  GeciciKlasor k;
  auto hedef = s(k / "sonuc.csv");
  auto kaynak = satir_kaynagi(5, 2, std::vector<std::string>{"no", "ad"});
  std::vector<std::pair<std::int64_t, std::int64_t>> ilerleme;
  int iptal_sorusu = 0;
  Sonuc r = csv_aktar(
      kaynak, hedef, CsvBicimi{"utf-8-sig", ";", "\r\n"}, {},
      [&](std::int64_t a, std::int64_t b) { ilerleme.emplace_back(a, b); },
      [&] {
        ++iptal_sorusu;
        return false;
      });
  EXPECT_EQ(r.dosyalar, std::vector<std::string>{hedef});
  EXPECT_EQ(r.kayit, 5);
  EXPECT_FALSE(r.ham);
  EXPECT_EQ(r.degistirilen_karakter, 0);
  // Progress and the cancel question come once per batch: 5 rows in batches of 2 give three calls,
  // each with rows done so far against the total of 5.
  EXPECT_EQ(ilerleme, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 5}, {4, 5}, {5, 5}}));
  EXPECT_EQ(iptal_sorusu, 3);
  EXPECT_EQ(GeciciKlasor::oku(hedef), "\xEF\xBB\xBFno;ad\r\n0;x\r\n1;x\r\n2;x\r\n3;x\r\n4;x\r\n");
  // Only the target remains, so nothing of the job's temporary is left beside it.
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"sonuc.csv"});
}

TEST(DisariCsvAktar, BosKaynakYalnizBaslik) {
  GeciciKlasor k;
  auto hedef = s(k / "bos.csv");
  auto kaynak = satir_kaynagi(0, 2, std::vector<std::string>{"a"});
  int cagri = 0;
  // Default arguments give utf-8 with BOM, ';' and CRLF, as the expected text shows. A source with
  // no batches still writes the header and never calls progress.
  Sonuc r = csv_aktar(kaynak, hedef, {}, {}, [&](std::int64_t, std::int64_t) { ++cagri; });
  EXPECT_EQ(r.kayit, 0);
  EXPECT_EQ(cagri, 0);
  EXPECT_EQ(GeciciKlasor::oku(hedef),
            "\xEF\xBB\xBF"
            "a\r\n");
}

TEST(DisariCsvAktar, SayacYalnizBuIsinKarakterleri) {
  GeciciKlasor k;
  sayaci_sifirla();
  std::string o;
  kodla_say("中中中", "cp1252", o);  // an earlier job's count on this thread
  SatirKaynagi kaynak(
      [n = 0]() mutable -> std::optional<SatirPartisi> {
        // n++ yields 0 on the first call only, so exactly one batch is produced.
        if (n++) return std::nullopt;
        return SatirPartisi{satir({std::string("ğü")}), satir({std::string("中")})};
      },
      2);
  Sonuc r = csv_aktar(kaynak, s(k / "c.csv"), CsvBicimi{"cp1252", ";", std::nullopt});
  // The three replacements counted at 369 on this thread are not included: only ğ and 中 have no
  // cp1252 byte, while ü is 0xFC.
  EXPECT_EQ(r.degistirilen_karakter, 2);
  EXPECT_EQ(GeciciKlasor::oku(k / "c.csv"), "?\xFC\r\n?\r\n");
}

TEST(DisariCsvAktar, IptalHedefiDegistirmez) {
  // Cancelling at the first or the second question covers a stop before any batch and one after a
  // batch was written.
  for (int hangi : {1, 2}) {
    GeciciKlasor k;
    auto hedef = s(k.yaz("h.csv", "eski icerik"));
    auto zaman = fs::last_write_time(hedef);
    auto kaynak = satir_kaynagi(10, 3, std::nullopt);
    int soru = 0;
    try {
      csv_aktar(kaynak, hedef, {}, {}, {}, [&] { return ++soru == hangi; });
      FAIL();
    } catch (const DisariHatasi& h) {
      EXPECT_EQ(h.kod(), HataKodu::iptal);
    }
    EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"h.csv"}) << hangi;
    EXPECT_EQ(GeciciKlasor::oku(hedef), "eski icerik");
    // The unchanged modification time shows the target was never opened for writing. The job
    // writes into a temporary that it discards on cancel.
    EXPECT_EQ(fs::last_write_time(hedef), zaman);
  }
}

TEST(DisariCsvAktar, KaynaginHatasiAynenGecer) {
  GeciciKlasor k;
  SatirKaynagi kaynak(
      [n = 0]() mutable -> std::optional<SatirPartisi> {
        if (n++ == 0) return SatirPartisi{satir({std::string("a")})};
        throw std::runtime_error("sayfa okunamadi");
      },
      2);
  // The source's own exception type reaches the caller, and the partly written file is removed.
  EXPECT_THROW(csv_aktar(kaynak, s(k / "h.csv")), std::runtime_error);
  EXPECT_TRUE(klasordekiler(k.yol()).empty());
}

TEST(DisariCsvAktar, BosYerIhtiyaci) {
  GeciciKlasor k;
  std::vector<std::int64_t> istenen;
  std::int64_t bos = YER_PAYI;
  bos_yer_sorgusunu_sabitle([&](const fs::path&) { return bos; });
  // The cases bracket the rule that free space must reach YER_PAYI plus the estimate times 6/5,
  // truncated. 1000 needs 1200 more, and 1001 needs 1201 because 1201.2 is truncated, so 1200
  // fails.
  struct Durum {
    std::int64_t tahmin, bos;
    bool gecer;
  } durumlar[] = {
      {0, YER_PAYI, true},           {0, YER_PAYI - 1, false},
      {1000, YER_PAYI + 1200, true}, {1000, YER_PAYI + 1199, false},
      {1001, YER_PAYI + 1201, true}, {1001, YER_PAYI + 1200, false},
  };
  for (const auto& d : durumlar) {
    bos = d.bos;
    auto kaynak = satir_kaynagi(1, 1, std::nullopt, d.tahmin);
    auto hedef = s(k / "h.csv");
    if (d.gecer) {
      EXPECT_NO_THROW(csv_aktar(kaynak, hedef)) << d.tahmin << " " << d.bos;
    } else {
      try {
        csv_aktar(kaynak, hedef);
        ADD_FAILURE() << d.tahmin << " " << d.bos;
      } catch (const DisariHatasi& h) {
        EXPECT_EQ(h.kod(), HataKodu::yer);
      }
    }
  }
  // nullptr restores the real free-space query.
  bos_yer_sorgusunu_sabitle(nullptr);
  auto kaynak = satir_kaynagi(1, 1, std::nullopt);
  // A missing folder surfaces as the operating system's error, not as a DisariHatasi.
  EXPECT_THROW(csv_aktar(kaynak, s(k / "yok" / "h.csv")), std::system_error);
  // Every passing case wrote the same h.csv, and no failing case left a file.
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"h.csv"});
}

TEST(DisariCsvAktar, KorunanHedefReddedilir) {
  GeciciKlasor k;
  auto kullanici = s(k.yaz("kullanici.csv", "x"));
  auto kaynak = satir_kaynagi(1, 1, std::nullopt);
  try {
    // The protected path is matched without regard to case, and the error's detail is the target's
    // file name as given.
    csv_aktar(kaynak, s(k / "KULLANICI.csv"), {}, {kullanici});
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(h.ayrinti(), "KULLANICI.csv");
  }
  EXPECT_EQ(klasordekiler(k.yol()), std::vector<std::string>{"kullanici.csv"});
}

#ifndef _WIN32
// A volume that fills up while the job writes: the operating-system error leaves the job and
// no file stays behind. A small tmpfs where the system lets the test mount one; the file-size
// limit (which fails writes the same way) elsewhere. Windows has neither without an
// administrator.
TEST(DisariCsvAktar, DoluDisk) {
  GeciciKlasor k;
  auto dolu = k / "dolu";
  fs::create_directory(dolu);
  // Mounting needs privileges; when it fails, the file-size limit below is used instead.
  bool tmpfs = ::mount("tmpfs", s(dolu).c_str(), "tmpfs", 0, "size=1m") == 0;
  rlimit eski{};
  getrlimit(RLIMIT_FSIZE, &eski);
  // Ignoring SIGXFSZ makes writes past the size limit fail with an error instead of ending the
  // process.
  auto eski_sinyal = signal(SIGXFSZ, SIG_IGN);
  if (!tmpfs) {
    rlimit r = eski;
    r.rlim_cur = 100000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
  }
  auto hedef = s(dolu / "h.csv");
  // 500000 rows of at least five bytes each pass both the 1 MiB tmpfs and the 100000-byte limit.
  auto kaynak = satir_kaynagi(500000, PARTI, std::nullopt);
  // A huge reported free space lets the job pass its pre-check, so it fails only while writing.
  bos_yer_sorgusunu_sabitle([](const fs::path&) { return std::int64_t{1} << 40; });
  EXPECT_THROW(csv_aktar(kaynak, hedef), std::system_error);
  bos_yer_sorgusunu_sabitle(nullptr);
  if (!tmpfs) setrlimit(RLIMIT_FSIZE, &eski);
  signal(SIGXFSZ, eski_sinyal);
  // The temporary is removed after the write error, leaving the folder empty.
  EXPECT_TRUE(klasordekiler(dolu).empty());
  if (tmpfs) ::umount(s(dolu).c_str());
}
#endif

// A temporary file that cannot be deleted in the clean-up does not hide why the job stopped.
TEST(DisariCsvAktar, TemizlikHatasiIptaliGizlemez) {
  GeciciKlasor k;
  orvantis::test::GeciciGunluk gunluk;
  auto hedef = s(k.yaz("h.csv", "eski"));
  auto kaynak = satir_kaynagi(10, 3, std::nullopt);
  int soru = 0;
  fs::path gecici;
#ifdef _WIN32
  // Another program holding the temporary without sharing its deletion: the job's own handle is
  // closed by then, and still the file cannot be deleted.
  HANDLE tutan = INVALID_HANDLE_VALUE;
#endif
  try {
    csv_aktar(kaynak, hedef, {}, {}, {}, [&] {
      // The first question returns false so the temporary exists when the second one cancels.
      if (++soru < 2) return false;
      for (const auto& e : fs::directory_iterator(k.yol()))
        if (s(e.path().filename()).ends_with(".yaziliyor")) gecici = e.path();
#ifdef _WIN32
      // Opening without FILE_SHARE_DELETE keeps the file from being deleted while this handle is
      // open.
      tutan = CreateFileW(gecici.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      EXPECT_NE(tutan, INVALID_HANDLE_VALUE);
#else
      // In place of the temporary: a folder with something in it, which no file deletion removes.
      fs::remove(gecici);
      fs::create_directory(gecici);
      k.yaz(s(gecici.filename()) + "/x", "x");
#endif
      return true;
    });
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::iptal);
  }
  ASSERT_FALSE(gecici.empty());
#ifdef _WIN32
  EXPECT_TRUE(fs::is_regular_file(gecici));
  CloseHandle(tutan);
#else
  EXPECT_TRUE(fs::is_directory(gecici));
#endif
  EXPECT_EQ(GeciciKlasor::oku(hedef), "eski");
  // The failed deletion is only logged with its errno, while the thrown code stays iptal.
  EXPECT_NE(gunluk.metin().find("gecici dosya silinemedi errno="), std::string::npos);
}
