// Export vocabulary and output safety: counter, job step, same-file and free-space tests,
// temporary files replaced together at the end.
#include "orvantis/sistem/disari.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <thread>

#include "ortak/gecici_gunluk.h"
#include "ortak/gecici_klasor.h"
#include "ortak/wine.h"
#include "orvantis/sistem/disari_ic.h"

namespace fs = std::filesystem;
using namespace orvantis::disari;
using orvantis::test::GeciciKlasor;

namespace {

// Turns a path into text through yol_metni, so the tests hand paths to the export functions in the
// string form those functions take.
std::string s(const fs::path& p) { return yol_metni(p); }

// Names are sorted because directory iteration order is unspecified; the tests compare these lists
// to prove that no temporary file or stray copy was left behind.
std::vector<std::string> klasordekiler(const fs::path& k) {
  std::vector<std::string> adlar;
  for (const auto& e : fs::directory_iterator(k)) adlar.push_back(s(e.path().filename()));
  std::sort(adlar.begin(), adlar.end());
  return adlar;
}

}  // namespace

TEST(DisariSozluk, HataKoduVeAyrinti) {
  // With no detail given, what() is the code's own text and ayrinti() is empty.
  DisariHatasi h(HataKodu::yer);
  EXPECT_STREQ(h.what(), "yer");
  EXPECT_EQ(h.kod(), HataKodu::yer);
  EXPECT_EQ(h.ayrinti(), "");
  DisariHatasi k(HataKodu::kaynak_hedef, "a.csv");
  EXPECT_EQ(k.ayrinti(), "a.csv");
  // Every code and write mode goes to its text and back; unknown texts name none.
  for (auto kod : {HataKodu::kaynak_hedef, HataKodu::yer, HataKodu::baslik_farkli, HataKodu::cok_parca, HataKodu::utf16,
                   HataKodu::yazilamadi, HataKodu::kaynak_degisti, HataKodu::diger, HataKodu::iptal})
    EXPECT_EQ(hata_kodu(metin(kod)), kod) << metin(kod);
  EXPECT_EQ(metin(HataKodu::kaynak_degisti), "kaynak_degisti");
  // Text lookup is case-sensitive: "Yer" differs from "yer" only in case and still names no code.
  EXPECT_FALSE(hata_kodu("Yer"));
  for (auto kip : {YazimKipi::ham, YazimKipi::kod, YazimKipi::coz}) EXPECT_EQ(yazim_kipi(metin(kip)), kip);
  EXPECT_EQ(metin(YazimKipi::coz), "coz");
  EXPECT_FALSE(yazim_kipi("cozum"));
  // The first listed encoding matches the default kodlama of a fresh CsvBicimi below.
  EXPECT_EQ(KODLAMALAR[0], "utf-8-sig");
}

TEST(DisariSozluk, BicimlerDegerGibiKarsilastirilir) {
  EXPECT_EQ((CsvBicimi{"cp1254", ",", "\r\n"}), (CsvBicimi{"cp1254", ",", "\r\n"}));
  // An unset line ending is a value of its own and does not equal an explicit "\r\n".
  EXPECT_NE((CsvBicimi{"cp1254", ",", "\r\n"}), (CsvBicimi{"cp1254", ",", std::nullopt}));
  CsvBicimi v;
  EXPECT_EQ(v.kodlama, "utf-8-sig");
  EXPECT_EQ(v.ayrac, ";");
  EXPECT_FALSE(v.satir_sonu);
}

TEST(DisariSozluk, SayacHerIplikteAyri) {
  sayaci_sifirla();
  std::string o;
  // "ğ" has no byte in cp1252, so it becomes "?" and the counter of replaced characters rises to
  // 1.
  kodla_say("ğ", "cp1252", o);
  EXPECT_EQ(o, "?");
  EXPECT_EQ(sayac(), 1);
  std::int64_t baska = -1;
  // A fresh thread reads 0 while this thread still reads 1, so each thread keeps its own count.
  std::thread([&] { baska = sayac(); }).join();
  EXPECT_EQ(baska, 0);
  EXPECT_EQ(sayac(), 1);
}

TEST(DisariSozluk, KodlaSay) {
  struct Durum {
    std::string metin, kodlama, beklenen;
    std::int64_t sayi;
  } durumlar[] = {
      {"ğ", "cp1254", "\xF0", 0},         {"ğ", "cp1252", "?", 1},
      {"a中文b", "cp1254", "a??b", 2},    {"€ş", "cp1254", "\x80\xFE", 0},
      {"\xEF\xBF\xBD", "cp1252", "?", 1},  // U+FFFD has no byte
      {"中", "utf-8", "中", 0},           {"İIı", "cp1252", "?I?", 2},
  };
  for (const auto& d : durumlar) {
    sayaci_sifirla();
    std::string o;
    kodla_say(d.metin, d.kodlama, o);
    EXPECT_EQ(o, d.beklenen) << d.metin << " " << d.kodlama;
    EXPECT_EQ(sayac(), d.sayi) << d.metin << " " << d.kodlama;
  }
}

TEST(DisariSozluk, Adim) {
  // With neither a cancel check nor a progress callback, adim does nothing and throws nothing.
  adim({}, {}, 1, 2);  // nothing to do
  std::vector<std::pair<std::int64_t, std::int64_t>> cagri;
  adim(
      {}, [&](std::int64_t a, std::int64_t b) { cagri.emplace_back(a, b); }, 5, 9);
  EXPECT_EQ(cagri, (std::vector<std::pair<std::int64_t, std::int64_t>>{{5, 9}}));
  // A cancel check that returns false lets the step pass without throwing.
  adim([] { return false; }, {}, 1, 1);
  try {
    // The cancel check runs before progress, so the callback that would clear cagri never runs.
    adim([] { return true; }, [&](std::int64_t, std::int64_t) { cagri.clear(); }, 1, 1);
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::iptal);
    EXPECT_EQ(h.ayrinti(), "");
  }
  EXPECT_EQ(cagri.size(), 1u);  // no progress after a cancel
}

TEST(DisariGuvenlik, KucukYol) {
  // Letters are lowered and forward slashes become backslashes.
  EXPECT_EQ(kucuk_yol("C:/Veri/ABC.csv"), "c:\\veri\\abc.csv");
  EXPECT_EQ(kucuk_yol("IŞIK"), "işik");  // I becomes i, never dotless
  EXPECT_EQ(kucuk_yol("Ä\\ÖÜ"), "ä\\öü");
}

TEST(DisariGuvenlik, AyniDosya) {
  GeciciKlasor k;
  auto acik = k.yaz("Veri.csv", "a;b\n");
  fs::create_directory(k / "alt");
  // A hard link is a second name for the same file, so it must count as the same target.
  fs::create_hard_link(acik, k / "bag.csv");
  const std::string a = s(acik);
  struct Durum {
    std::string hedef;
    bool ayni;
  };
  std::vector<Durum> durumlar = {
      {a, true},
      {s(k / "VERI.CSV"), true},  // other case (a name that does not exist)
      {s(k / "alt" / ".." / "Veri.csv"), true},
      {s(k / "." / "Veri.csv"), true},
      {s(k.yol()) + "//Veri.csv", true},
      {s(k / "bag.csv"), true},  // hard link
      {s(k / "baska.csv"), false},
      {s(k / "alt" / "Veri.csv"), false},
  };
  if (!orvantis::test::wine_altinda()) {  // Wine has no symbolic links
    fs::create_symlink(acik, k / "sembol.csv");
    durumlar.push_back({s(k / "sembol.csv"), true});
  }
  // Each spelling is compared with the open file's path.
  for (const auto& d : durumlar) EXPECT_EQ(ayni_yol(d.hedef, a), d.ayni) << d.hedef;

  // A relative spelling of the same file.
  auto eski = fs::current_path();
  // The working folder is changed so that "../Veri.csv" resolves to the file; it is restored
  // afterwards so later tests are not affected, and EXPECT_TRUE does not return early.
  fs::current_path(k / "alt");
  EXPECT_TRUE(ayni_yol("../Veri.csv", a));
  fs::current_path(eski);
}

TEST(DisariGuvenlik, HedefDenetle) {
  GeciciKlasor k;
  auto acik = s(k.yaz("veri.csv", "x\n"));
  auto silinen = s(k / "Kullanici.csv");  // the user's file behind a copy, deleted meanwhile
  // The protected list holds an empty entry and a path that no longer exists; neither may block an
  // unrelated new target.
  std::vector<std::string> korunan{"", acik, silinen};

  hedef_denetle({s(k / "yeni.csv")}, korunan);
  hedef_denetle({s(k / "yeni.csv")}, {});
  try {
    // Matching ignores case, so "VERI.csv" hits the open "veri.csv".
    hedef_denetle({s(k / "yeni.csv"), s(k / "VERI.csv")}, korunan);
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::kaynak_hedef);
    EXPECT_EQ(h.ayrinti(), "VERI.csv");  // the target's own name
  }
  try {
    // A protected file that no longer exists still blocks a target that names it in another case.
    hedef_denetle({s(k / "kullanici.CSV")}, korunan);
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.ayrinti(), "kullanici.CSV");
  }
  // Checking targets creates nothing: only the original file is in the folder.
  EXPECT_TRUE(klasordekiler(k.yol()) == std::vector<std::string>{"veri.csv"});
}

TEST(DisariGuvenlik, BosYer) {
  GeciciKlasor k;
  std::int64_t bos = 0;
  // The free-space query is pinned to a variable so each limit can be hit exactly: needing 1000
  // bytes passes with 1000 + YER_PAYI free and fails with 999 + YER_PAYI.
  bos_yer_sorgusunu_sabitle([&](const fs::path&) { return bos; });
  bos = 1000 + YER_PAYI;
  EXPECT_NO_THROW(yer_denetle(k.yol(), 1000));
  bos = 999 + YER_PAYI;
  try {
    yer_denetle(k.yol(), 1000);
    FAIL();
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::yer);
    EXPECT_EQ(h.ayrinti(), "");
  }
  bos = YER_PAYI;
  // Needing zero bytes still passes when exactly the margin is free.
  EXPECT_NO_THROW(yer_denetle(k.yol(), 0));
  // Passing nullptr restores the real query for the checks below.
  bos_yer_sorgusunu_sabitle(nullptr);

  EXPECT_NO_THROW(yer_denetle(k.yol(), 0));
  // A missing folder, and a file where the folder should be, are the generic codes on every system.
  k.yaz("dosya", "x");
  const std::pair<fs::path, std::errc> eksikler[] = {{k / "yok", std::errc::no_such_file_or_directory},
                                                     {k / "yok" / "alt", std::errc::no_such_file_or_directory},
                                                     {k / "dosya", std::errc::not_a_directory}};
  // These failures come out as std::system_error with generic codes, not as DisariHatasi.
  for (const auto& [klasor, kod] : eksikler) {
    try {
      yer_denetle(klasor, 0);
      ADD_FAILURE() << klasor;
    } catch (const std::system_error& h) {
      EXPECT_EQ(h.code(), std::make_error_code(kod)) << klasor;
    }
  }
}

TEST(DisariGuvenlik, GeciciAd) {
  GeciciKlasor k;
  auto hedef = s(k / "rapor.csv");
  // Two names for one target must differ, lie in the target's folder, and be hidden dotted names
  // with eight hex digits.
  auto g1 = gecici_ad(hedef), g2 = gecici_ad(hedef);
  EXPECT_NE(g1, g2);
  EXPECT_EQ(yol_yap(g1).parent_path(), k.yol());
  EXPECT_TRUE(std::regex_match(s(yol_yap(g1).filename()), std::regex(R"(\.rapor\.csv\.[0-9a-f]{8}\.yaziliyor)"))) << g1;
}

TEST(DisariGuvenlik, GeciciDosyalarBirlikteYerineKonur) {
  GeciciKlasor k;
  auto hedef = s(k / "h.csv");
  auto diger = s(k / "d.csv");
  k.yaz("h.csv", "eski");
  std::vector<std::string> adlar;
  {
    GeciciDosyalar g;
    auto a = g.yol(hedef);
    auto b = g.yol(diger);
    // The same target twice gets two distinct temporary paths, so both can be written.
    auto c = g.yol(hedef);
    EXPECT_NE(a, c);
    for (auto [yol, icerik] : {std::pair{a, "bir"}, {b, "iki"}, {c, "uc"}}) {
      CikisDosyasi f(yol_yap(yol));
      f.yaz(icerik);
      f.kapat();
    }
    EXPECT_EQ(GeciciKlasor::oku(hedef), "eski");  // nothing replaced before the end
    // tamamla moves the temporaries in the order yol handed them out and returns the targets in
    // that order, duplicates included.
    adlar = g.tamamla();
    // birak returns true when no temporary is left that it failed to delete.
    EXPECT_TRUE(g.birak());  // nothing left to delete
  }
  EXPECT_EQ(adlar, (std::vector<std::string>{hedef, diger, hedef}));
  EXPECT_EQ(GeciciKlasor::oku(hedef), "uc");  // the later one wins
  EXPECT_EQ(GeciciKlasor::oku(diger), "iki");
  EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"d.csv", "h.csv"}));
}

TEST(DisariGuvenlik, GeciciDosyalarHatadaSilinir) {
  GeciciKlasor k;
  k.yaz("h.csv", "eski");
  try {
    GeciciDosyalar g;
    // f is declared after g, so during unwinding f is destroyed first and its file is closed
    // before g deletes the temporaries.
    CikisDosyasi f(yol_yap(g.yol(s(k / "h.csv"))));
    // A temporary path that was never created must not make the cleanup fail.
    g.yol(s(k / "hic.csv"));  // never created
    f.yaz("yarim");
    throw DisariHatasi(HataKodu::iptal);
  } catch (const DisariHatasi& h) {
    EXPECT_EQ(h.kod(), HataKodu::iptal);
  }
  EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"h.csv"}));
  EXPECT_EQ(GeciciKlasor::oku(k / "h.csv"), "eski");
}

TEST(DisariGuvenlik, SilinemeyenGeciciDigerleriniEngellemez) {
  GeciciKlasor k;
  orvantis::test::GeciciGunluk gunluk;
  GeciciDosyalar g;
  auto a = g.yol(s(k / "a.csv"));
  auto b = g.yol(s(k / "b.csv"));
  fs::create_directory(yol_yap(a));  // a non-empty folder cannot be removed as a file
  k.yaz(s(yol_yap(a).filename()) + "/icinde", "x");
  CikisDosyasi(yol_yap(b)).kapat();
  // One temporary cannot be removed, so birak returns false, yet it still deletes b.
  EXPECT_FALSE(g.birak());
  EXPECT_FALSE(fs::exists(yol_yap(b)));
  // The folder is removed by hand so that GeciciKlasor can delete its tree.
  fs::remove_all(yol_yap(a));
}

TEST(DisariGuvenlik, TasinamayanGeciciKalanlariBirakir) {
  GeciciKlasor k;
  k.yaz("a.csv", "eski a");
  k.yaz("c.csv", "eski c");
  fs::create_directory(k / "b.csv");
  k.yaz("b.csv/dolu", "x");  // a non-empty folder: renaming a file over it fails
  try {
    GeciciDosyalar g;
    // Targets move in order: a succeeds, b fails against the folder, and c is never moved; the
    // destructor of g then deletes c's temporary.
    for (const char* ad : {"a.csv", "b.csv", "c.csv"}) {
      CikisDosyasi f(yol_yap(g.yol(s(k / ad))));
      f.yaz("yeni");
      f.kapat();
    }
    g.tamamla();
    FAIL();
  } catch (const std::system_error&) {
  }
  EXPECT_EQ(GeciciKlasor::oku(k / "a.csv"), "yeni");  // moved before the failure
  EXPECT_EQ(GeciciKlasor::oku(k / "c.csv"), "eski c");
  EXPECT_EQ(klasordekiler(k.yol()), (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
}

TEST(DisariGuvenlik, CikisDosyasi) {
  GeciciKlasor k;
  auto p = k / "f.bin";
  {
    CikisDosyasi f(p);
    f.yaz("ab");
    // Larger than the gathering buffer.
    f.yaz(std::string(300000, 'x'));  // larger than the gathering buffer
    f.yaz("cd");
    f.kapat();
    // A second kapat must not throw or write again.
    f.kapat();
  }
  EXPECT_EQ(GeciciKlasor::oku(p), "ab" + std::string(300000, 'x') + "cd");
  {
    // Append mode keeps the content: 2 + 300000 + 2 bytes, plus "ef", make 300006.
    CikisDosyasi f(p, CikisDosyasi::Kip::ekle);
    f.yaz("ef");
  }  // the destructor writes and closes
  EXPECT_EQ(fs::file_size(p), 300006u);
  { CikisDosyasi f(p); }
  EXPECT_EQ(fs::file_size(p), 0u);
  // A missing folder fails in the constructor with the OS error.
  EXPECT_THROW(CikisDosyasi(k / "yok" / "f"), std::system_error);
}
