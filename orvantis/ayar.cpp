/*
 * Stores the program settings for a fixed set of keys, kept in memory as a Harita. The map is read
 * from the settings file on first use and kept until sifirla, and it is rewritten whole after each
 * change. oku starts from the defaults and rejects the whole file when it cannot be read, is not
 * valid UTF-8, starts with a byte-order mark, does not parse, or is not an object. Each single key
 * whose value does not convert or fails gecerli keeps its default. yukle also sets the interface
 * language on first load, and son_dosya_ekle keeps a newest-first list of recent files with no two
 * spellings of the same path.
 */
#include "orvantis/ayar.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <system_error>

#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/cekirdek/utf8.h"
#include "orvantis/diller.h"
#include "orvantis/gunluk.h"
#include "orvantis/platform/platform.h"
#include "orvantis/yollar.h"

namespace orvantis::ayar {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

#ifdef _WIN32
// The line ending written into the settings file follows the platform.
constexpr std::string_view SATIR_SONU = "\r\n";
#else
constexpr std::string_view SATIR_SONU = "\n";
#endif

// The cached settings. Empty until the first yukle, and emptied again by sifirla, so the next
// access rereads the file.
std::optional<Harita> yuklu;

// The order here is the order json_metni writes the keys in. A null dil means the system language
// is used.
Harita varsayilan() {
  return {{"dil", std::monostate{}},
          {"tema", std::string("sistem")},
          {"pencere", std::monostate{}},
          {"son_dosyalar", std::vector<std::string>{}}};
}

bool anahtar_mi(std::string_view a) { return std::find(ANAHTARLAR.begin(), ANAHTARLAR.end(), a) != ANAHTARLAR.end(); }

bool metin_mi(const Deger& d) {
  auto* s = std::get_if<std::string>(&d);
  return s && diller::utf8_gecerli(*s);
}

// dil must be null or an available language code. tema must be one of TEMALAR. pencere may be null
// or any valid UTF-8 text. son_dosyalar may hold at most SON_DOSYA_SAYISI valid UTF-8 entries. Any
// other key fails.
bool gecerli(std::string_view anahtar, const Deger& d) {
  if (anahtar == "dil") {
    if (std::holds_alternative<std::monostate>(d)) return true;
    if (!metin_mi(d)) return false;
    const auto kodlar = diller::mevcut_diller();
    return std::find(kodlar.begin(), kodlar.end(), std::get<std::string>(d)) != kodlar.end();
  }
  if (anahtar == "tema")
    return metin_mi(d) && std::find(TEMALAR.begin(), TEMALAR.end(), std::get<std::string>(d)) != TEMALAR.end();
  if (anahtar == "pencere") return std::holds_alternative<std::monostate>(d) || metin_mi(d);
  if (anahtar == "son_dosyalar") {
    auto* l = std::get_if<std::vector<std::string>>(&d);
    return l && l->size() <= SON_DOSYA_SAYISI &&
           std::all_of(l->begin(), l->end(), [](const std::string& s) { return diller::utf8_gecerli(s); });
  }
  return false;
}

// A JSON value as a settings value; anything else than null, a text or a list of texts
// has no such form and so fails every check.
std::optional<Deger> degere(const json& j) {
  if (j.is_null()) return Deger{std::monostate{}};
  if (j.is_string()) return Deger{j.get<std::string>()};
  if (j.is_array()) {
    std::vector<std::string> l;
    for (const json& e : j) {
      // One non-text element rejects the whole list.
      if (!e.is_string()) return std::nullopt;
      l.push_back(e.get<std::string>());
    }
    return Deger{std::move(l)};
  }
  return std::nullopt;
}

// Linear search by key. Returns null when the map has no such key.
Deger* bul(Harita& h, std::string_view anahtar) {
  for (auto& [a, d] : h)
    if (a == anahtar) return &d;
  return nullptr;
}

Harita oku() {
  Harita sonuc = varsayilan();
  const fs::path yol = yollar::ayarlar_dosyasi();
  std::error_code e;
  // A missing file, or an error while checking for it, gives the defaults without a warning.
  if (!fs::exists(yol, e) || e) return sonuc;

  const char* hata = nullptr;
  json j;
  {
    std::string baytlar;
    bool okundu = false;
    try {
      std::ifstream f(yol, std::ios::binary);
      if (f) baytlar.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
      // is_open is false when the file could not be opened, and bad means the read itself failed.
      okundu = f.is_open() && !f.bad();
    } catch (const std::exception&) {
      // A read error of the stream (the name is a folder, say) is an operating-system error.
    }
    if (!okundu) {
      hata = "system_error";
    } else if (!diller::utf8_gecerli(baytlar)) {
      hata = "encoding_error";
    } else if (baytlar.starts_with("\xEF\xBB\xBF")) {
      hata = "parse_error";  // a byte-order mark is no JSON
    } else {
      // With exceptions turned off, a parse failure comes back as a discarded value instead of a
      // throw.
      j = json::parse(baytlar, nullptr, false);
      if (j.is_discarded())
        hata = "parse_error";
      else if (!j.is_object())
        hata = "type_error";
    }
  }
  if (hata) {
    gunluk::get().warning("ayar dosyasi okunamadi (%s), varsayilana donuldu", hata);
    return sonuc;
  }
  // Only keys in ANAHTARLAR are read, so any other keys in the file are ignored.
  for (std::string_view anahtar : ANAHTARLAR) {
    auto it = j.find(std::string(anahtar));
    if (it == j.end()) continue;
    std::optional<Deger> d = degere(*it);
    if (d && gecerli(anahtar, *d))
      *bul(sonuc, anahtar) = std::move(*d);
    else
      gunluk::get().warning("ayar gecersiz, varsayilan kullanildi: %s", anahtar);
  }
  return sonuc;
}

void json_dizgisi(std::string& s, std::string_view metin) { metin_bicimi::json_dizgisi_ekle(s, metin); }

void yaz(const Harita& a) {
  const fs::path yol = yollar::ayarlar_dosyasi();
  fs::path gecici = yol;
  // For example, settings.json is first written as settings.tmp.
  gecici.replace_extension(".tmp");
  try {
    yollar::hazirla(yol.parent_path());
    const std::string metin = json_metni(a, SATIR_SONU);
    platform::YazmaDosyasi f(gecici);
    f.yaz(metin);
    f.diske_yaz();
    f.kapat();
    // The target is replaced only after the full text has been written, flushed to disk and
    // closed. On a system_error the in-memory settings stay changed even though the file does not.
    platform::yerine_koy(gecici, yol);
  } catch (const std::system_error& e) {
    gunluk::get().warning("ayar dosyasi yazilamadi errno=%s", e.code().value());
  }
}

// Slashes as backslashes and lower case (simple, locale-independent mapping per character),
// so that two spellings of one Windows path compare equal.
std::string normal_yol(std::string_view yol) {
  std::string s;
  s.reserve(yol.size());
  std::size_t i = 0;
  while (i < yol.size()) {
    char32_t c;
    std::size_t uz;
    // For example, "C:/Data/A.csv" becomes "c:\data\a.csv". An invalid byte sequence becomes '?'.
    const bool iyi = utf8::oku(yol, i, c, uz);
    i += uz;
    if (!iyi) {
      s += '?';
      continue;
    }
    if (c == U'/') c = U'\\';
    utf8::ekle(s, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
  }
  return s;
}

}  // namespace

GecersizAyar::GecersizAyar(std::string_view anahtar)
    : std::invalid_argument("gecersiz ayar: " + std::string(anahtar)) {}

// Builds the JSON text by hand so the layout is fixed: keys two spaces in, list items one per line
// four spaces in, and an empty list written as [].
std::string json_metni(const Harita& a, std::string_view satir_sonu) {
  std::string s = "{";
  s += satir_sonu;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& [anahtar, deger] = a[i];
    s += "  ";
    json_dizgisi(s, anahtar);
    s += ": ";
    if (std::holds_alternative<std::monostate>(deger)) {
      s += "null";
    } else if (auto* m = std::get_if<std::string>(&deger)) {
      json_dizgisi(s, *m);
    } else {
      const auto& l = std::get<std::vector<std::string>>(deger);
      if (l.empty()) {
        s += "[]";
      } else {
        s += "[";
        s += satir_sonu;
        for (std::size_t k = 0; k < l.size(); ++k) {
          s += "    ";
          json_dizgisi(s, l[k]);
          if (k + 1 < l.size()) s += ',';
          s += satir_sonu;
        }
        s += "  ]";
      }
    }
    if (i + 1 < a.size()) s += ',';
    s += satir_sonu;
  }
  s += "}";
  return s;
}

const Harita& yukle() {
  if (yuklu) return *yuklu;
  yuklu = oku();
  const Deger& dil = *bul(*yuklu, "dil");
  auto* kod = std::get_if<std::string>(&dil);
  // This happens on the first load only. A null or empty dil falls back to the system language.
  diller::ayarla_dil(kod && !kod->empty() ? *kod : diller::sistem_dili());
  return *yuklu;
}

Deger get(std::string_view anahtar) {
  // The cached map lives in a non-const optional, so removing const here writes into the cache
  // itself.
  Harita& h = const_cast<Harita&>(yukle());
  if (Deger* d = bul(h, anahtar)) return *d;
  return std::monostate{};
}

std::optional<std::string> metin(std::string_view anahtar) {
  Deger d = get(anahtar);
  if (auto* s = std::get_if<std::string>(&d)) return std::move(*s);
  return std::nullopt;
}

std::vector<std::string> liste(std::string_view anahtar) {
  Deger d = get(anahtar);
  if (auto* l = std::get_if<std::vector<std::string>>(&d)) return std::move(*l);
  return {};
}

void ayarla(std::string_view anahtar, const Deger& deger) {
  // The check comes before loading. An unknown key or an invalid value throws GecersizAyar and
  // leaves both the map and the file unchanged.
  if (!anahtar_mi(anahtar) || !gecerli(anahtar, deger)) throw GecersizAyar(anahtar);
  Harita& h = const_cast<Harita&>(yukle());
  *bul(h, anahtar) = deger;
  yaz(h);
}

void son_dosya_ekle(const std::string& yol) {
  // For example, with ["C:/x.csv", "d:\y.csv"] stored, adding "c:\X.csv" gives ["c:\X.csv",
  // "d:\y.csv"]: the new spelling comes first, and the old entry that is equal after normalising
  // is dropped.
  const std::string aranan = normal_yol(yol);
  std::vector<std::string> yeni{yol};
  for (std::string& s : liste("son_dosyalar"))
    if (normal_yol(s) != aranan) yeni.push_back(std::move(s));
  // The list is cut to SON_DOSYA_SAYISI after adding, so the oldest entries fall off.
  if (yeni.size() > SON_DOSYA_SAYISI) yeni.resize(SON_DOSYA_SAYISI);
  ayarla("son_dosyalar", yeni);
}

// The next access reads the file again and sets the language again.
void sifirla() { yuklu.reset(); }

}  // namespace orvantis::ayar
