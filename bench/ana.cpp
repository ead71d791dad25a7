/*
 * Holds the registry that ALT_KOMUT fills before main runs, the helpers the subcommands share, and
 * main, which runs the subcommand named by the first argument with the remaining arguments. An
 * exception from a subcommand becomes a line on stderr and exit code 1. A missing or unknown name
 * prints each registered usage and returns 2.
 */
#include <charconv>
#include <cstdio>
#include <exception>
#include <optional>
#include <span>
#include <stdexcept>

#include "alt_komut.h"
#include "orvantis/cekirdek/metin_bicimi.h"
#include "orvantis/cekirdek/turler.h"
#include "orvantis/platform/platform.h"

namespace orvantis::bench {

// A function-local static, so registrations made by other files' static initialisers find the list
// already built, whatever order those files initialise in.
std::vector<AltKomut>& alt_komutlar() {
  static std::vector<AltKomut> liste;
  return liste;
}

double tepe_bellek_mb() { return static_cast<double>(platform::tepe_yerlesik_bellek()) / (1024.0 * 1024.0); }

double yerlesik_bellek_mb() { return static_cast<double>(platform::yerlesik_bellek()) / (1024.0 * 1024.0); }

std::string json_metin(const std::string& s) { return metin_bicimi::json_dizgisi(s); }

double gecen(Saat::time_point bas) { return std::chrono::duration<double>(Saat::now() - bas).count(); }

std::string ondalik(double x, int basamak) {
  char b[64];
  // to_chars takes no locale, so the point is always '.'; for example 1.23456 with 3 decimals
  // gives "1.235".
  const auto r = std::to_chars(b, b + sizeof b, x, std::chars_format::fixed, basamak);
  return std::string(b, r.ptr);
}

std::int64_t tamsayi(const std::string& s) {
  std::int64_t v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole argument must be the number: "12x" and the empty string both throw.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) throw std::invalid_argument("sayi degil: " + s);
  return v;
}

sorgu::Islem islem(const std::string& s) {
  if (auto i = sorgu::islem_oku(s)) return *i;
  throw std::invalid_argument("bilinmeyen islem " + s);
}

disari::CsvBicimi kaynak_bicimi(const dizin::Dizin& d) {
  std::string kodlama = d.kodlama();
  // A UTF-8 source with a byte-order mark is reported as "utf-8-sig" so that its export keeps the
  // mark; the line end is left unset.
  if (kodlama == "utf-8" && d.bom() != 0) kodlama = "utf-8-sig";
  return disari::CsvBicimi{kodlama, std::string(1, d.ayrac()), std::nullopt};
}

bool gorunum_secenegi(const std::vector<std::string>& a, std::size_t& i, GorunumSecenekleri& s) {
  // An option whose value is missing fails its branch and falls through to false, so the caller
  // reports it as unknown.
  if (a[i] == "--kodlama" && i + 1 < a.size()) {
    s.kodlama = a[++i];
  } else if (a[i] == "--ayrac" && i + 1 < a.size()) {
    s.ayrac = a[++i] == "tab" ? "\t" : a[i];
  } else if (a[i] == "--satir-sonu" && i + 1 < a.size()) {
    ++i;
    if (a[i] != "crlf" && a[i] != "lf") throw std::invalid_argument("satir sonu crlf ya da lf");
    s.satir_sonu = a[i] == "crlf" ? "\r\n" : "\n";
  } else if (a[i] == "--sirala" && i + 1 < a.size()) {
    s.sirala = tamsayi(a[++i]);
  } else if (a[i] == "--azalan") {
    s.azalan = true;
  } else if (a[i] == "--filtre" && i + 3 < a.size()) {
    // The type tag is a placeholder for the caller to fill; `i` stops on the last value, and the
    // caller's loop steps past it.
    s.kosullar.push_back({tamsayi(a[i + 1]), islem(a[i + 2]), a[i + 3], turler::Tur::metin});
    i += 3;
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<duckdb_arac::Veritabani> duz_veritabani(const std::filesystem::path& gecici) {
  return duckdb_arac::Veritabani::ac(
      duckdb_arac::temel_ayarlar(sorgu::is_sayisi_kurali(std::nullopt), "256MB", gecici.string()));
}

std::vector<turler::Tur> sutun_turleri(const dizin::Dizin& d, std::int64_t n) {
  const auto satirlar = d.ilk_kayitlar(1000);
  std::vector<turler::Tur> o;
  for (std::int64_t i = 0; i < n; ++i) {
    std::vector<std::optional<std::string>> degerler;
    // Record 0 is skipped as the header. A record shorter than column `i` adds nullopt for that
    // column.
    for (std::size_t r = 1; r < satirlar.size(); ++r)
      degerler.push_back(static_cast<std::size_t>(i) < satirlar[r].size() ? std::optional(satirlar[r][i])
                                                                          : std::nullopt);
    o.emplace_back(turler::sutun_turu(std::span<const std::optional<std::string>>(degerler)));
  }
  return o;
}

}  // namespace orvantis::bench

int main(int argc, char** argv) {
  using namespace orvantis::bench;
  if (argc >= 2) {
    for (const auto& k : alt_komutlar()) {
      // The first registered subcommand with this name runs.
      if (k.ad == argv[1]) {
        try {
          return k.islev(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "orvantis-bench %s: %s\n", argv[1], e.what());
          return 1;
        }
      }
    }
  }
  std::fprintf(stderr, "usage:\n");
  for (const auto& k : alt_komutlar())
    std::fprintf(stderr, "  orvantis-bench %s %s\n", k.ad.c_str(), k.kullanim.c_str());
  return 2;
}
