#pragma once
// Subcommands of orvantis-bench. Each bench/*.cpp registers its own with ALT_KOMUT; the
// program prints one JSON line per run so that anyone can compare figures the same way.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "orvantis/cekirdek/dizin.h"
#include "orvantis/sistem/disari.h"
#include "orvantis/sistem/duckdb_arac.h"
#include "orvantis/sistem/sorgu.h"

namespace orvantis::bench {

using Islev = std::function<int(const std::vector<std::string>& argumanlar)>;

struct AltKomut {
  std::string ad;
  std::string kullanim;
  Islev islev;
};

std::vector<AltKomut>& alt_komutlar();

struct Kayitci {
  Kayitci(std::string ad, std::string kullanim, Islev islev) {
    alt_komutlar().push_back({std::move(ad), std::move(kullanim), std::move(islev)});
  }
};

// Peak resident memory of this process in MiB, its own alone (not that of a program it was
// started from); every subcommand reports its peak through this.
double tepe_bellek_mb();
// Resident memory of this process now, in MiB.
double yerlesik_bellek_mb();

// A JSON string literal (quotes and escapes) of UTF-8 text.
std::string json_metin(const std::string& s);

using Saat = std::chrono::steady_clock;
// Seconds since `bas`.
double gecen(Saat::time_point bas);
// A figure with `basamak` decimals, locale-free.
std::string ondalik(double x, int basamak = 3);
// A whole decimal number of an argument; std::invalid_argument otherwise.
std::int64_t tamsayi(const std::string& s);
// The type tags of the first `n` columns, inferred from the first records as on opening.
std::vector<turler::Tur> sutun_turleri(const dizin::Dizin& d, std::int64_t n);
// A filter operation of an argument (its text of sorgu::ISLEMLER); std::invalid_argument otherwise.
sorgu::Islem islem(const std::string& s);
// The options that choose a view and a CSV format, shared by the export subcommands:
// --kodlama K, --ayrac A|tab, --satir-sonu crlf|lf, --sirala COLUMN, --azalan and
// --filtre COLUMN OPERATION VALUE (its type tag left empty for the caller to fill).
struct GorunumSecenekleri {
  std::optional<std::string> kodlama, ayrac, satir_sonu;
  std::optional<std::int64_t> sirala;
  bool azalan = false;
  std::vector<sorgu::Kosul> kosullar;
};
// Takes the option at a[i] (and its values, moving `i` past them) when it is one of those;
// false for any other argument.
bool gorunum_secenegi(const std::vector<std::string>& a, std::size_t& i, GorunumSecenekleri& s);
// The source's own format: same encoding (with its byte-order mark or without), same delimiter,
// line ends kept.
disari::CsvBicimi kaynak_bicimi(const dizin::Dizin& d);
// A plain DuckDB database with the engine's limits (threads, 256 MB, spill folder), for timing a
// statement without the engine around it.
std::shared_ptr<duckdb_arac::Veritabani> duz_veritabani(const std::filesystem::path& gecici);

}  // namespace orvantis::bench

#define ORVANTIS_BIRLESTIR2(a, b) a##b
#define ORVANTIS_BIRLESTIR(a, b) ORVANTIS_BIRLESTIR2(a, b)
#define ALT_KOMUT(ad, kullanim, islev) \
  static ::orvantis::bench::Kayitci ORVANTIS_BIRLESTIR(kayitci_, __LINE__)(ad, kullanim, islev)
