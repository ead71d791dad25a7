// Record ends and fields of random files against Python's csv module, which shares no code with
// the index: quoted fields holding delimiters, doubled quotes and line breaks, quotes that open
// nothing, text after a closing quote, blank records, LF and CR LF mixed, a byte-order mark, a
// last record without its line end or inside a quote that never closes. Every chunk size gives
// the rows Python reads, so the parity count, the placement check and the exact reader agree
// with it wherever a chunk boundary falls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ortak/gecici_klasor.h"
#include "ortak/python.h"
#include "orvantis/cekirdek/dizin.h"

namespace fs = std::filesystem;
using orvantis::dizin::Dizin;
using orvantis::dizin::Satir;
using orvantis::test::GeciciKlasor;

namespace {

// Reads every "<n>.csv" named in liste.txt ("<n> <delimiter's code>") as UTF-8 with an optional
// byte-order mark and writes its rows to "<n>.satir": per row its field count, then each field
// as "<bytes>:<bytes of UTF-8>".
constexpr const char* REFERANS = R"(import csv, io, sys
klasor = sys.argv[1]
for satir in open(klasor + '/liste.txt'):
    ad, kod = satir.split()
    metin = open(klasor + '/' + ad + '.csv', 'rb').read().decode('utf-8-sig')
    o = bytearray()
    for alanlar in csv.reader(io.StringIO(metin, newline=''), delimiter=chr(int(kod))):
        o += b'%d\n' % len(alanlar)
        for a in alanlar:
            b = a.encode('utf-8')
            o += b'%d:' % len(b) + b
    open(klasor + '/' + ad + '.satir', 'wb').write(bytes(o))
)";

std::vector<Satir> referans_oku(const fs::path& yol) {
  std::ifstream f(yol, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  const std::string v = ss.str();
  std::vector<Satir> o;
  std::size_t i = 0;
  auto sayi = [&](char son) {
    const std::size_t j = v.find(son, i);
    const auto n = std::stoul(v.substr(i, j - i));
    i = j + 1;
    return n;
  };
  while (i < v.size()) {
    Satir s(sayi('\n'));
    for (auto& alan : s) {
      const auto n = sayi(':');
      alan = v.substr(i, n);
      i += n;
    }
    o.push_back(std::move(s));
  }
  return o;
}

struct Uretici {
  std::mt19937 r;
  explicit Uretici(unsigned tohum) : r(tohum) {}
  int sayi(int n) { return static_cast<int>(r() % static_cast<unsigned>(n)); }
  bool olasilik(int yuzde) { return sayi(100) < yuzde; }

  std::string duz() {
    static const std::vector<std::string> harfler = {"a", "b", "x", "z", "0", "7", " ", "ç", "ğ", "ı",
                                                     "İ", "ö", "ş", "ü", "Ş", "中"};
    std::string s;
    for (int n = sayi(12); n > 0; --n) s += harfler[static_cast<std::size_t>(sayi(static_cast<int>(harfler.size())))];
    return s.empty() ? "v" : s;
  }

  std::string alan(char ayrac) {
    const int k = sayi(100);
    if (k < 15) return "";
    if (k < 55) return duz();
    if (k < 62) {
      // A quote that opens nothing, text after a closing quote, a field ending in two quotes.
      switch (sayi(4)) {
        case 0: return duz() + "\"" + duz();
        case 1: return "\"" + duz() + "\"" + duz();
        case 2: return duz() + "\"\"";
        default: return "\"" + duz() + "\"\" x\"";
      }
    }
    std::string ic = duz();
    const std::string parcalar[] = {std::string(1, ayrac), "\"\"", "\n", "\r\n", " ", ",", ";", "\t", "ş"};
    for (int n = 1 + sayi(4); n > 0; --n) ic += parcalar[sayi(9)];
    return "\"" + ic + "\"";
  }

  std::string dosya(char ayrac) {
    std::string o = olasilik(30) ? "\xEF\xBB\xBF" : "";
    const int son = sayi(3);  // LF, CR LF, or either per record
    const int sutun = 1 + sayi(6);
    const int kayit = olasilik(10) ? 3000 : 1 + sayi(400);
    std::string satir_sonu;
    for (int i = 0; i < kayit; ++i) {
      satir_sonu = son == 0 || (son == 2 && sayi(2) == 0) ? "\n" : "\r\n";
      if (!olasilik(3)) {
        const int n = olasilik(90) ? sutun : 1 + sayi(8);
        for (int j = 0; j < n; ++j) o += (j ? std::string(1, ayrac) : "") + alan(ayrac);
      }
      o += satir_sonu;
    }
    if (olasilik(30)) o.resize(o.size() - satir_sonu.size());
    if (olasilik(20)) o += std::string(1, ayrac) + "\"acik " + ayrac + " \n kalan\r\n son";
    return o;
  }
};

}  // namespace

TEST(DizinPython, KayitVeAlanlarCsvModuluIleAyni) {
  const std::string python = orvantis::test::python("csv");
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  GeciciKlasor k;
  const char ayraclar[] = {';', ',', '\t'};
  std::string liste;
  constexpr int DOSYA = 150;
  for (int i = 0; i < DOSYA; ++i) {
    Uretici u(static_cast<unsigned>(1000 + i));
    const char ayrac = ayraclar[i % 3];
    k.yaz(std::to_string(i) + ".csv", u.dosya(ayrac));
    liste += std::to_string(i) + " " + std::to_string(static_cast<int>(ayrac)) + "\n";
  }
  k.yaz("liste.txt", liste);
  const fs::path betik = k.yaz("referans.py", REFERANS);
  const std::string komut = python + " " + betik.string() + " " + k.yol().string();
  ASSERT_EQ(std::system(komut.c_str()), 0);

  for (int i = 0; i < DOSYA; ++i) {
    const auto beklenen = referans_oku(k / (std::to_string(i) + ".satir"));
    for (std::int64_t blok : {std::int64_t{64}, std::int64_t{4096}, orvantis::dizin::BLOK}) {
      SCOPED_TRACE("dosya " + std::to_string(i) + ", blok " + std::to_string(blok));
      Dizin d(k / (std::to_string(i) + ".csv"), blok, std::nullopt, ayraclar[i % 3]);
      ASSERT_TRUE(d.olustur());
      ASSERT_EQ(d.kodlama(), "utf-8");
      ASSERT_EQ(d.kayit(), static_cast<std::int64_t>(beklenen.size()));
      // Read as the table reads them: pages of decoded rows.
      std::vector<Satir> satirlar;
      for (std::int64_t bas = 0; bas < *d.kayit(); bas += 1000) {
        auto sayfa = d.satirlar(bas, std::min<std::int64_t>(1000, *d.kayit() - bas));
        satirlar.insert(satirlar.end(), sayfa.begin(), sayfa.end());
      }
      ASSERT_EQ(satirlar.size(), beklenen.size());
      for (std::size_t j = 0; j < beklenen.size(); ++j) ASSERT_EQ(satirlar[j], beklenen[j]) << "kayit " << j;
    }
  }
}
