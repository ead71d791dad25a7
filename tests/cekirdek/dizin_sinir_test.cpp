// Record boundaries, the placement checks and the raw-record split, against tables of byte
// cases and against a literal, slow reading of the quote rule on random inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "ortak/cekirdek_secimi.h"
#include "ortak/gecici_klasor.h"
#include "orvantis/cekirdek/dizin.h"

namespace d = orvantis::dizin;

namespace {

// Test notation: Q is a quote, N an LF, R a CR.
std::string B(std::string s) {
  for (char& c : s) {
    // Capital Q, N and R therefore never stand for themselves in a case; every other byte passes
    // through unchanged.
    if (c == 'Q') c = '"';
    if (c == 'N') c = '\n';
    if (c == 'R') c = '\r';
  }
  return s;
}

// ---- Literal reference implementations, step by step as the rule is written -----------------

d::Sinir ref_parite(const std::string& v) {
  // q counts every quote seen so far, and an LF ends a record only while q is even. For
  // "a,QxNyQ,bNcN" the LF at index 4 follows one quote and is skipped, while those at 9 and 11
  // count, giving {2, 12}.
  std::int64_t q = 0, biten = 0, son = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '"') ++q;
    if (v[i] == '\n' && q % 2 == 0) {
      ++biten;
      son = static_cast<std::int64_t>(i + 1);
    }
  }
  return biten ? d::Sinir{biten, son} : d::Sinir{0, 0};
}

// Outside a field, a quote may open only at the range start or right after the delimiter or an LF,
// so a CR before it rejects. Inside, a doubled quote is kept, a quote before the delimiter, LF or
// CR closes, and anything else rejects. Only ranges that end outside a quote pass.
bool ref_tek_tek(const std::string& v, std::int64_t son, char a) {
  std::string r = v.substr(0, static_cast<size_t>(son));
  bool icerde = false;
  size_t i = 0;
  for (;;) {
    size_t q = r.find('"', i);
    if (q == std::string::npos) return !icerde;
    if (!icerde) {
      if (!(q == 0 || r[q - 1] == a || r[q - 1] == '\n')) return false;
      icerde = true;
      i = q + 1;
    } else {
      // The range end counts as an LF, so a quote in the last byte closes.
      char s = q + 1 < r.size() ? r[q + 1] : '\n';
      if (s == '"') {
        i = q + 2;
      } else if (s == a || s == '\n' || s == '\r') {
        icerde = false;
        i = q + 1;
      } else {
        return false;
      }
    }
  }
}

// Replaces every non-overlapping match while scanning left to right; the text after the last match
// is appended unchanged.
std::string ref_degistir(std::string s, const std::string& eski, const std::string& yeni) {
  std::string o;
  size_t i = 0;
  for (;;) {
    size_t k = s.find(eski, i);
    if (k == std::string::npos) break;
    o += s.substr(i, k - i) + yeni;
    i = k + eski.size();
  }
  return o + s.substr(i);
}

bool ref_toplu(const std::string& v, std::int64_t son, char a) {
  // A fifth letter r for CR: a line end on the right of a quote, text on its left.
  std::string m;
  // Each byte becomes one class letter: ';' for the delimiter, the quote itself, LF, 'r' for CR
  // and 'x' for everything else.
  for (size_t i = 0; i < static_cast<size_t>(son); ++i) {
    char c = v[i];
    m += c == a ? ';' : c == '"' ? '"' : c == '\n' ? '\n' : c == '\r' ? 'r' : 'x';
  }
  // Doubled quotes vanish first, so "aQQb" reads as plain text.
  m = ref_degistir(m, "\"\"", "");
  // Matching "x\"" on the reversed string marks each quote with text on its right as an opener O.
  // Reversing back then lets "x\"" and "r\"" mark quotes with text or a CR on their left as
  // closers C.
  std::reverse(m.begin(), m.end());
  m = ref_degistir(m, "x\"", "xO");
  std::reverse(m.begin(), m.end());
  m = ref_degistir(m, "x\"", "xC");
  m = ref_degistir(m, "r\"", "rC");
  // An opener that still has text or a CR on its left has text on both sides, and that rejects the
  // range.
  if (m.find("xO") != std::string::npos || m.find("rO") != std::string::npos) return false;
  std::string k;
  for (char c : m) {
    if (c != 'x' && c != ';' && c != '\n' && c != 'r') k += c;
  }
  // Of the quotes left, marked or not, an odd count rejects; openers must fall at even positions
  // of the sequence and closers at odd ones.
  if (k.size() % 2) return false;
  for (size_t i = 0; i < k.size(); ++i) {
    if (k[i] == 'C' && i % 2 == 0) return false;
    if (k[i] == 'O' && i % 2 == 1) return false;
  }
  return true;
}

bool ref_rfc(const std::string& v, std::int64_t son, char a) {
  auto n = std::count(v.begin(), v.begin() + son, '"');
  if (n == 0) return true;
  // Up to 255 quotes go through the per-quote check, and 256 or more through the bulk check, which
  // accepts more.
  return n < 256 ? ref_tek_tek(v, son, a) : ref_toplu(v, son, a);
}

// The reader of the quote rule fed line by line (CRs as spaces); the number of lines consumed
// at each completed record.
std::vector<std::int64_t> ref_satir_sonlari(const std::vector<std::string>& satirlar, char a) {
  // BAS is a record start and ALAN follows a delimiter. DUZ is an unquoted field, where a quote is
  // ordinary text. TIRNAKLI is inside quotes, and TT follows a quote inside them.
  enum { BAS, ALAN, DUZ, TIRNAKLI, TT } s = BAS;
  std::vector<std::int64_t> sonlar;
  // The last piece has no LF after it, so it is never fed and can end no record.
  for (size_t l = 0; l + 1 < satirlar.size(); ++l) {
    std::string satir = satirlar[l] + "\n";
    for (char c : satir) {
      // CRs become spaces, so a CR never opens, closes or ends anything here.
      if (c == '\r') c = ' ';
      switch (s) {
        case BAS:
        case ALAN:
          s = c == '"' ? TIRNAKLI : c == a ? ALAN : c == '\n' ? BAS : DUZ;
          if (c == '\n') sonlar.push_back(static_cast<std::int64_t>(l + 1));
          break;
        case DUZ:
          s = c == a ? ALAN : c == '\n' ? BAS : DUZ;
          if (c == '\n') sonlar.push_back(static_cast<std::int64_t>(l + 1));
          break;
        case TIRNAKLI:
          s = c == '"' ? TT : TIRNAKLI;
          break;
        case TT:
          s = c == '"' ? TIRNAKLI : c == a ? ALAN : c == '\n' ? BAS : DUZ;
          if (c == '\n') sonlar.push_back(static_cast<std::int64_t>(l + 1));
          break;
      }
    }
  }
  return sonlar;
}

// Always returns one more piece than there are LFs, so an input ending in LF leaves an empty last
// piece.
std::vector<std::string> parcala(const std::string& v) {
  std::vector<std::string> p;
  size_t i = 0;
  for (;;) {
    size_t k = v.find('\n', i);
    if (k == std::string::npos) break;
    p.push_back(v.substr(i, k - i));
    i = k + 1;
  }
  p.push_back(v.substr(i));
  return p;
}

std::string birlestir(const std::vector<std::string>& p, size_t a, size_t b) {
  std::string o;
  for (size_t i = a; i < b; ++i) o += (i > a ? "\n" : "") + p[i];
  return o;
}

// The byte end is the lengths of the first n lines plus their n LFs. For "aRQbNcQN", where the
// quote after a CR is plain text, both lines end records: {2, 8}.
d::Sinir ref_kesin(const std::string& v, char a) {
  auto p = parcala(v);
  auto s = ref_satir_sonlari(p, a);
  if (s.empty()) return {0, 0};
  std::int64_t n = s.back(), uz = 0;
  for (std::int64_t i = 0; i < n; ++i) uz += static_cast<std::int64_t>(p[static_cast<size_t>(i)].size());
  return {static_cast<std::int64_t>(s.size()), uz + n};
}

// The parity count decides alone when it finds no end, so "a,27Q monitorNbN" gives {0, 0} here
// even though the exact reader would find two records. Otherwise the exact reader is used only
// when the placement check rejects the parity range.
d::Sinir ref_sinirlar(const std::string& v, char a) {
  auto p = ref_parite(v);
  if (p.biten == 0) return {0, 0};
  if (v.find('"') == std::string::npos) return p;
  if (ref_rfc(v, p.son, a)) return p;
  return ref_kesin(v, a);
}

// Returns the record ends plus one for leftover text; the leftover is absent only when a single
// empty piece follows the last end. "abcN" gives 1 and "" gives 0. "QaNb" gives 1, because its LF
// lies inside the quote. Without quotes, every LF ends a record.
std::int64_t ref_kalan(const std::string& v, char a) {
  auto p = parcala(v);
  std::vector<std::int64_t> s;
  if (v.find('"') != std::string::npos) {
    s = ref_satir_sonlari(p, a);
  } else {
    for (size_t i = 1; i < p.size(); ++i) s.push_back(static_cast<std::int64_t>(i));
  }
  std::int64_t n = s.empty() ? 0 : s.back();
  bool kalan = !(p.size() - static_cast<size_t>(n) == 1 && p.back().empty());
  return static_cast<std::int64_t>(s.size()) + (kalan ? 1 : 0);
}

std::vector<std::string> ref_bol(const std::string& buf, char a) {
  auto p = parcala(buf);
  if (buf.empty()) return {};
  if (buf.find('"') != std::string::npos) {
    // A trailing LF is added so the check sees a closed last line. If the check rejects, records
    // follow the exact reader, and any rest, such as an unclosed quote, becomes one last record.
    std::string kontrol = buf.back() == '\n' ? buf : buf + "\n";
    if (!ref_rfc(kontrol, static_cast<std::int64_t>(kontrol.size()), a)) {
      auto s = ref_satir_sonlari(p, a);
      std::vector<std::string> o;
      size_t bas = 0;
      for (auto e : s) {
        o.push_back(birlestir(p, bas, static_cast<size_t>(e)));
        bas = static_cast<size_t>(e);
      }
      if (!(p.size() - bas == 1 && p.back().empty())) o.push_back(birlestir(p, bas, p.size()));
      return o;
    }
  }
  // Otherwise, lines with an odd quote count pair up in order, and each pair with the lines
  // between them becomes one record. "x,QaNbQ,QcNdQN" joins all three lines because the middle one
  // holds two quotes.
  std::vector<size_t> tek;
  for (size_t i = 0; i < p.size(); ++i) {
    if (std::count(p[i].begin(), p[i].end(), '"') % 2) tek.push_back(i);
  }
  // A trailing LF yields no empty last record.
  if (p.back().empty()) p.pop_back();
  std::vector<std::string> o;
  size_t i = 0;
  for (size_t t = 0; t + 1 < tek.size(); t += 2) {
    for (; i < tek[t]; ++i) o.push_back(p[i]);
    o.push_back(birlestir(p, tek[t], tek[t + 1] + 1));
    i = tek[t + 1] + 1;
  }
  for (; i < p.size(); ++i) o.push_back(p[i]);
  return o;
}

std::vector<std::string> dizeler(const std::vector<std::string_view>& v) { return {v.begin(), v.end()}; }

// The indexing pass read literally: the carry joined with each chunk and searched again, one
// entry per chunk that ends records, the last carry counted, an empty final block dropped.
struct RefGecis {
  // ofset holds the byte where each block starts and ilk the index of its first record; both begin
  // with block 0 at 0.
  std::vector<std::int64_t> ofset{0}, ilk{0};
  std::int64_t kayit = 0;
  bool cok_satirli = false;
};

RefGecis ref_gecis(const std::string& v, std::int64_t blok, char a) {
  RefGecis g;
  std::string tasima;
  // The multi-line flag is raised when the consumed bytes hold more LFs than records. For the
  // final carry with a quote in it, the flag is raised when they hold at least as many.
  auto ek_bilgi = [&](const std::string& veri, std::int64_t son, std::int64_t biten, bool sondaki) {
    auto lf = std::count(veri.begin(), veri.begin() + son, '\n');
    if (lf > biten || (sondaki && lf >= biten && veri.find('"') != std::string::npos)) g.cok_satirli = true;
  };
  for (std::int64_t okunan = 0; okunan < static_cast<std::int64_t>(v.size()); okunan += blok) {
    std::string veri = tasima + v.substr(static_cast<size_t>(okunan), static_cast<size_t>(blok));
    auto s = ref_sinirlar(veri, a);
    if (s.biten > 0) {
      ek_bilgi(veri, s.son, s.biten, false);
      g.kayit += s.biten;
      // The next block starts at the last record end, and the bytes after it are carried into the
      // next chunk.
      g.ofset.push_back(g.ofset.back() + s.son);
      g.ilk.push_back(g.kayit);
      tasima = veri.substr(static_cast<size_t>(s.son));
    } else {
      // A chunk with no record end is carried whole.
      tasima = veri;
    }
  }
  if (!tasima.empty()) {
    auto n = ref_kalan(tasima, a);
    ek_bilgi(tasima, static_cast<std::int64_t>(tasima.size()), n, true);
    g.kayit += n;
  } else if (g.ilk.size() > 1) {
    // With nothing carried, the last entry points at the end of the file and would be an empty
    // block, so it is dropped.
    g.ilk.pop_back();
    g.ofset.pop_back();
  }
  return g;
}

// ---- Tables of cases --------------------------------------------------------------------------

struct SinirDurumu {
  std::string veri;
  d::Sinir beklenen;
};

TEST(Sinirlar, ParcaTablosu) {
  // In "aRQbNcQN" parity alone would give {1, 8}. The placement checks reject the quote after a
  // CR, and the exact reader, treating that quote as text, finds {2, 8}.
  const std::vector<SinirDurumu> durumlar = {
      {"abc", {0, 0}},
      {B("aQbQc"), {0, 0}},
      {B("a,bNc,dNe"), {2, 8}},
      {B("a,QxNyQ,bNcN"), {2, 12}},
      {B("x,1QNy,2QNzN"), {3, 12}},
      {B("a,27Q monitorNbN"), {0, 0}},
      {B("aNNNbN"), {4, 6}},
      {B("QaQRNbRN"), {2, 8}},
      {B("aRbNcN"), {2, 6}},
      {B("aRQbNcQN"), {2, 8}},
      {B("QaQQbQ,cN"), {1, 9}},
      {B("QaQb,cN"), {1, 7}},
      {B("aQQb,cN"), {1, 7}},
  };
  for (const auto& c : durumlar) {
    EXPECT_EQ(d::sinirlar(c.veri, ','), c.beklenen) << c.veri;
    EXPECT_EQ(d::sinirlar(c.veri, ','), ref_sinirlar(c.veri, ',')) << c.veri;
  }
}

TEST(Sinirlar, YerlesimDenetimi) {
  // a CR Qb LF cQ LF: both checks reject, the exact reader decides.
  std::string v = B("aRQbNcQN");
  EXPECT_FALSE(d::rfc_tek_tek(v, 8, ','));
  EXPECT_FALSE(d::rfc_toplu(v, 8, ','));
  // Two adjacent quotes in an unquoted field: bulk accepts, per quote rejects.
  std::string w = B("aQQb,cN");
  EXPECT_FALSE(d::rfc_tek_tek(w, 7, ','));
  EXPECT_TRUE(d::rfc_toplu(w, 7, ','));
  EXPECT_EQ(d::sinirlar(w, ','), (d::Sinir{1, 7}));
  // 255 quotes go quote by quote, 256 in bulk: a stray doubled quote only passes in bulk.
  std::string az = B("aQQb,cN");
  std::string cok = az;
  for (int i = 0; i < 127; ++i) az += B("QxQ,yN");
  for (int i = 0; i < 128; ++i) cok += B("QxQ,yN");
  EXPECT_EQ(std::count(az.begin(), az.end(), '"'), 256);
  // Replacing the last six bytes, "QxQ,yN", with "z,yN" drops two quotes and leaves 254. The
  // per-quote check therefore applies and rejects the stray "aQQb", while cok keeps 258 quotes and
  // goes to the bulk check.
  std::string az2 = az.substr(0, az.size() - 6) + "z,yN";
  EXPECT_EQ(std::count(az2.begin(), az2.end(), '"'), 254);
  EXPECT_FALSE(d::rfc_uygun(B(az2), static_cast<std::int64_t>(az2.size()), ','));
  EXPECT_TRUE(d::rfc_uygun(B(cok), static_cast<std::int64_t>(cok.size()), ','));
}

TEST(Sinirlar, SonTasima) {
  const std::vector<std::pair<std::string, std::int64_t>> durumlar = {
      {"", 0}, {"abc", 1}, {B("abcN"), 1}, {B("xNy"), 2}, {B("N"), 1}, {B("QaNb"), 1}, {B("a,27Q monitorNbN"), 2},
  };
  // "a,27Q monitorNbN" gives 2: the parity count found no end in it, but the carry is counted by
  // the exact reader, where a quote after text is plain.
  for (const auto& [v, n] : durumlar) EXPECT_EQ(d::kalan_kayit_sayisi(v, ','), n) << v;
}

TEST(Bolme, KayitTablosu) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> durumlar = {
      {"", {}},
      {B("N"), {""}},
      {"abc", {"abc"}},
      {B("aNbN"), {"a", "b"}},
      {B("aNb"), {"a", "b"}},
      {B("aRNbRN"), {B("aR"), B("bR")}},
      {B("aNNbN"), {"a", "", "b"}},
      {B("x,QaNbQNcN"), {B("x,QaNbQ"), "c"}},
      {B("x,QaNbQ,QcNdQN"), {B("x,QaNbQ,QcNdQ")}},
      {B("a,27Q inchNbN"), {B("a,27Q inch"), "b"}},
      {B("QaNb"), {B("QaNb")}},
      {B("QaNbN"), {B("QaNbN")}},
  };
  for (const auto& [v, beklenen] : durumlar) EXPECT_EQ(dizeler(d::kayitlara_bol(v, ',')), beklenen) << v;
}

TEST(Bolme, ZorlaKesimKarakterSiniri) {
  // "ş" is C5 9F; a cut after C5 moves back before it.
  std::string v = "ab\xC5\x9F";
  EXPECT_EQ(d::ic::karakter_siniri(v, 3), 2);
  EXPECT_EQ(d::ic::karakter_siniri(v, 4), 4);
  std::string e = "a\xE2\x82\xAC";  // euro sign
  EXPECT_EQ(d::ic::karakter_siniri(e, 3), 1);
  EXPECT_EQ(d::ic::karakter_siniri(e, 2), 1);
  EXPECT_EQ(d::ic::karakter_siniri(e, 4), 4);
}

// ---- Randomized differential ----------------------------------------------------------------

// The random comparisons run on every kernel variant.
class Fark : public orvantis::test::CekirdekSecimi {};
ORVANTIS_HER_CEKIRDEKTE(Fark);

// Fills s with bytes drawn uniformly from the alphabet, which must not be empty.
std::string rastgele(std::mt19937& r, size_t uzunluk, const std::string& alfabe) {
  std::string s(uzunluk, 'x');
  std::uniform_int_distribution<size_t> secim(0, alfabe.size() - 1);
  for (char& c : s) c = alfabe[secim(r)];
  return s;
}

TEST_P(Fark, HizliTaramaDenetimVeKesinOkuyucuUyusur) {
  std::mt19937 r(20240611);
  const std::string alfabe = "\",\n\rx";
  for (int tur = 0; tur < 12000; ++tur) {
    size_t uz = tur % 10 == 0 ? 200 + r() % 1800 : r() % 48;
    // Every third round draws from an alphabet weighted toward quotes.
    std::string v = rastgele(r, uz, tur % 3 == 0 ? std::string("\"\"\",\n\rxx") : alfabe);
    ASSERT_EQ(d::parite(v), ref_parite(v)) << v;
    ASSERT_EQ(d::sinirlar(v, ','), ref_sinirlar(v, ',')) << v;
    ASSERT_EQ(d::kesin_sinirlar(v, ','), ref_kesin(v, ',')) << v;
    ASSERT_EQ(d::kalan_kayit_sayisi(v, ','), ref_kalan(v, ',')) << v;
    // The placement checks are compared both on a random prefix and on the whole input.
    std::int64_t son = static_cast<std::int64_t>(r() % (v.size() + 1));
    for (std::int64_t s : {son, static_cast<std::int64_t>(v.size())}) {
      ASSERT_EQ(d::rfc_tek_tek(v, s, ','), ref_tek_tek(v, s, ',')) << v << " son=" << s;
      ASSERT_EQ(d::rfc_toplu(v, s, ','), ref_toplu(v, s, ',')) << v << " son=" << s;
      ASSERT_EQ(d::rfc_uygun(v, s, ','), ref_rfc(v, s, ',')) << v << " son=" << s;
      // The bulk check accepts whatever the per-quote check accepts.
      if (ref_tek_tek(v, s, ',')) {
        ASSERT_TRUE(ref_toplu(v, s, ',')) << v;
      }
    }
    // An accepted range gives the exact reader's record ends.
    auto p = ref_parite(v);
    // Wherever the placement check accepts the parity range, the exact reader on that prefix must
    // give the same count and end.
    if (p.biten > 0 && ref_rfc(v, p.son, ',')) {
      ASSERT_EQ(ref_kesin(v.substr(0, static_cast<size_t>(p.son)), ','), p) << v;
    }
    auto kayitlar = dizeler(d::kayitlara_bol(v, ','));
    ASSERT_EQ(kayitlar, ref_bol(v, ',')) << v;
    std::string geri;
    for (size_t i = 0; i < kayitlar.size(); ++i) geri += (i ? "\n" : "") + kayitlar[i];
    std::string beklenen = v;
    // Joining the records with LFs restores the input, except for a final LF the split dropped. A
    // final LF inside an unclosed quote stays in the last record, so geri then equals v.
    if (!v.empty() && v.back() == '\n' && geri.size() + 1 == v.size()) beklenen.pop_back();
    ASSERT_EQ(geri, beklenen) << v;
  }
}

// Well-formed files (quotes where the standard puts them), long enough that the per-quote check
// spans many 64-byte words and accepts; a few stray quotes make it reject.
TEST_P(Fark, DuzgunDosyalarUzerindeDenetim) {
  std::mt19937 r(99);
  const std::vector<std::string> alanlar = {"x",        "",   "\"a,b\"", "\"\"", "\"q\"\"w\"",
                                            "\"l\nm\"", "yy", "\"\r\"",  "1\"",  "z"};
  for (int tur = 0; tur < 3000; ++tur) {
    std::string v;
    size_t hedef = 64 + r() % 1500;
    // Only broken rounds may draw the last two entries, among them "1\"", a quote after text.
    bool bozuk = tur % 4 == 0;
    while (v.size() < hedef) {
      int n = 1 + static_cast<int>(r() % 4);
      for (int i = 0; i < n; ++i) {
        v += (i ? "," : "") + alanlar[r() % (bozuk ? alanlar.size() : alanlar.size() - 2)];
      }
      v += r() % 3 ? "\n" : "\r\n";
    }
    // Each file is checked at its full length and at the end that parity finds.
    for (std::int64_t s : {static_cast<std::int64_t>(v.size()), ref_parite(v).son}) {
      ASSERT_EQ(d::rfc_tek_tek(v, s, ','), ref_tek_tek(v, s, ',')) << v;
      ASSERT_EQ(d::rfc_uygun(v, s, ','), ref_rfc(v, s, ',')) << v;
    }
    if (!bozuk) {
      ASSERT_TRUE(d::rfc_tek_tek(v, static_cast<std::int64_t>(v.size()), ',')) << v;
    }
    ASSERT_EQ(d::sinirlar(v, ','), ref_sinirlar(v, ',')) << v;
    ASSERT_EQ(dizeler(d::kayitlara_bol(v, ',')), ref_bol(v, ',')) << v;
  }
}

// The indexing pass with tiny blocks must find exactly the records of a whole-file split, and
// every block must split into the records it counted.
TEST_P(Fark, GecisBoluntuyleUyusur) {
  orvantis::test::GeciciKlasor k;
  std::mt19937 r(77);
  const std::string alfabe = "\",\n\rx";
  for (int tur = 0; tur < 800; ++tur) {
    std::string v = rastgele(r, r() % 90, alfabe);
    auto yol = k.yaz("f.csv", v);
    // Blocks of 1 to 16 bytes put chunk boundaries inside quotes, CR LF pairs and doubled quotes.
    std::int64_t blok = 1 + static_cast<std::int64_t>(r() % 16);
    d::Dizin dz(yol, blok, std::string("utf-8"), ',');
    ASSERT_TRUE(dz.olustur());
    auto tum = dizeler(d::kayitlara_bol(v, ','));
    ASSERT_EQ(*dz.kayit(), static_cast<std::int64_t>(tum.size())) << v << " blok=" << blok;
    ASSERT_EQ(dz.kayitlar(0, 1000), tum) << v << " blok=" << blok;
    std::vector<std::int64_t> bos;
    for (size_t i = 0; i < tum.size(); ++i) {
      // A blank record is one that is empty or holds only a CR.
      if (tum[i].empty() || tum[i] == "\r") bos.push_back(static_cast<std::int64_t>(i));
    }
    ASSERT_EQ(dz.bos_kayitlar(), bos) << v << " blok=" << blok;
    // The block table and the multi-line flag are those of the pass read literally.
    const RefGecis g = ref_gecis(v, blok, ',');
    ASSERT_EQ(dz.ofsetler(), g.ofset) << v << " blok=" << blok;
    ASSERT_EQ(dz.ilkler(), g.ilk) << v << " blok=" << blok;
    ASSERT_EQ(*dz.kayit(), g.kayit) << v << " blok=" << blok;
    ASSERT_EQ(dz.cok_satirli(), g.cok_satirli) << v << " blok=" << blok;
    auto of = dz.ofsetler();
    auto il = dz.ilkler();
    for (size_t b = 0; b < of.size(); ++b) {
      // Each block runs from its offset to the next offset, or to the end of the file for the last
      // block. It must split into exactly the records between its first index and the next block's
      // first index, or the total for the last block.
      std::int64_t son = b + 1 < of.size() ? of[b + 1] : static_cast<std::int64_t>(v.size());
      std::int64_t say = (b + 1 < il.size() ? il[b + 1] : *dz.kayit()) - il[b];
      auto parca = v.substr(static_cast<size_t>(of[b]), static_cast<size_t>(son - of[b]));
      ASSERT_EQ(static_cast<std::int64_t>(d::kayitlara_bol(parca, ',').size()), say) << v << " blok=" << blok;
    }
  }
}

}  // namespace
