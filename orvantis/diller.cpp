#include "orvantis/diller.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "orvantis/cekirdek/utf8.h"
#include "orvantis/platform/platform.h"

namespace orvantis::diller {

namespace fs = std::filesystem;

namespace {

using Harita = std::unordered_map<std::string, std::string>;

// Lookups belong to the interface thread; the lock only keeps a stray caller harmless.
struct Durum {
  std::mutex kilit;
  std::optional<fs::path> klasor;
  std::map<std::string, Harita, std::less<>> onbellek;
  std::string aktif{YEDEK_DIL};
};

Durum& durum() {
  static Durum d;
  return d;
}

fs::path klasor_kilitli(const Durum& d) { return d.klasor ? *d.klasor : platform::program_klasoru() / "diller"; }

// A language file's texts, or none when the file exists but cannot be used (unreadable, not
// UTF-8, a byte-order mark, not JSON, not an object): such a file counts as missing for this
// lookup and is tried again at the next. Values that are not texts (null included) are absent.
std::optional<Harita> dosya_oku(const fs::path& yol) {
  std::string baytlar;
  try {
    std::ifstream f(yol, std::ios::binary);
    if (!f) return std::nullopt;
    baytlar.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (f.bad()) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // a read error of the stream, e.g. the name is a folder
  }
  if (baytlar.starts_with("\xEF\xBB\xBF") || !utf8_gecerli(baytlar)) return std::nullopt;
  nlohmann::json j = nlohmann::json::parse(baytlar, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  Harita h;
  for (auto& [anahtar, deger] : j.items())
    if (deger.is_string()) h[anahtar] = deger.get<std::string>();
  return h;
}

// The cached texts of `dil`; a language without a file caches an empty map.
const Harita* yukle(Durum& d, const std::string& dil) {
  if (auto it = d.onbellek.find(dil); it != d.onbellek.end()) return &it->second;
  const fs::path yol = klasor_kilitli(d) / (dil + ".json");
  std::error_code e;
  if (!fs::exists(yol, e)) return &d.onbellek.emplace(dil, Harita{}).first->second;
  std::optional<Harita> h = dosya_oku(yol);
  if (!h) return nullptr;
  return &d.onbellek.emplace(dil, std::move(*h)).first->second;
}

std::vector<std::string> mevcut_kilitli(const Durum& d) {
  std::vector<std::string> kodlar;
  std::error_code e;
  fs::directory_iterator it(klasor_kilitli(d), e);
  if (e) return kodlar;
  for (const fs::directory_iterator son; it != son; it.increment(e)) {
    if (e) break;
    std::string ad = it->path().filename().string();
    std::string uzanti = it->path().extension().string();
#ifdef _WIN32
    for (char& c : uzanti)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    if (uzanti != ".json") continue;
    kodlar.push_back(it->path().stem().string());
  }
  // UTF-8 byte order is code point order.
  std::sort(kodlar.begin(), kodlar.end());
  return kodlar;
}

bool isim_karakteri_mi(char c) { return c != '}' && c != ':' && c != '!' && c != '.' && c != '[' && c != '{'; }

// Fills the named placeholders; none when the text cannot be filled from these fields.
std::optional<std::string> doldur(std::string_view metin, const Alanlar& alanlar) {
  std::string s;
  for (std::size_t i = 0; i < metin.size(); ++i) {
    const char c = metin[i];
    if (c == '}') {
      if (i + 1 < metin.size() && metin[i + 1] == '}') {
        s += '}';
        ++i;
        continue;
      }
      return std::nullopt;
    }
    if (c != '{') {
      s += c;
      continue;
    }
    if (i + 1 < metin.size() && metin[i + 1] == '{') {
      s += '{';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < metin.size() && isim_karakteri_mi(metin[j])) ++j;
    if (j >= metin.size() || metin[j] != '}') return std::nullopt;  // unclosed, or more than a name
    const std::string_view ad = metin.substr(i + 1, j - i - 1);
    if (ad.empty() || std::all_of(ad.begin(), ad.end(), [](char k) { return k >= '0' && k <= '9'; }))
      return std::nullopt;
    auto it = alanlar.find(ad);
    if (it == alanlar.end()) return std::nullopt;
    s += it->second.metin();
    i = j;
  }
  return s;
}

}  // namespace

bool utf8_gecerli(std::string_view b) {
  for (std::size_t i = 0; i < b.size();) {
    char32_t c;
    std::size_t uz;
    if (!utf8::oku(b, i, c, uz)) return false;
    i += uz;
  }
  return true;
}

std::string D(std::string_view anahtar, const Alanlar& alanlar) {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  const std::string* metin = nullptr;
  std::vector<std::string> sira{d.aktif};
  if (d.aktif != YEDEK_DIL) sira.emplace_back(YEDEK_DIL);
  for (const std::string& dil : sira) {
    if (const Harita* h = yukle(d, dil)) {
      if (auto it = h->find(std::string(anahtar)); it != h->end()) {
        metin = &it->second;
        break;
      }
    }
  }
  if (metin == nullptr) return std::string(anahtar);
  if (alanlar.empty()) return *metin;
  if (auto dolu = doldur(*metin, alanlar)) return *dolu;
  return *metin;
}

std::string D_sayili(std::string_view anahtar, std::int64_t n, const Alanlar& alanlar) {
  if (n != 1) return D(anahtar, alanlar);
  const std::string tek = std::string(anahtar) + ".tek";
  bool tekil = false;
  {
    Durum& d = durum();
    std::lock_guard k(d.kilit);
    for (const std::string& dil : {d.aktif, std::string(YEDEK_DIL)}) {
      const Harita* h = yukle(d, dil);
      if (!h || !h->contains(std::string(anahtar))) continue;
      tekil = h->contains(tek);
      break;
    }
  }
  return D(tekil ? std::string_view(tek) : anahtar, alanlar);
}

std::string aktif_dil() {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  return d.aktif;
}

void ayarla_dil(std::string_view dil) {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  const auto kodlar = mevcut_kilitli(d);
  d.aktif = std::find(kodlar.begin(), kodlar.end(), dil) != kodlar.end() ? std::string(dil) : std::string(YEDEK_DIL);
}

std::string sistem_dili() {
  // Turkish gives "tr"; English and every other language give "en".
  const std::string kod = platform::arayuz_dili() == "tr" ? "tr" : "en";
  const auto kodlar = mevcut_diller();
  return std::find(kodlar.begin(), kodlar.end(), kod) != kodlar.end() ? kod : std::string(YEDEK_DIL);
}

std::vector<std::string> mevcut_diller() {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  return mevcut_kilitli(d);
}

std::string dil_adi(std::string_view dil) {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  if (const Harita* h = yukle(d, std::string(dil))) {
    if (auto it = h->find("dil.ad"); it != h->end()) return it->second;
  }
  return std::string(dil);
}

void klasor_ayarla(const std::optional<fs::path>& yeni) {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  d.klasor = yeni;
  d.onbellek.clear();
}

fs::path klasor() {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  return klasor_kilitli(d);
}

void sifirla() {
  Durum& d = durum();
  std::lock_guard k(d.kilit);
  d.onbellek.clear();
  d.aktif = std::string(YEDEK_DIL);
}

}  // namespace orvantis::diller
