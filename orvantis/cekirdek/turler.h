#pragma once
// Cell value types: Turkish and English numbers, day.month.year and ISO dates, and the type
// tag of a column inferred from a sample. Pure, stateless and locale-free: any thread may call
// anything here at any time. `sayi`, `tarih` and `kirp` never allocate for ordinary cells.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvantis::turler {

// Type tags: how the cells of a column are read. Inside the program a tag is always `Tur`; its
// text (TURLER) appears only where a tag crosses a boundary: a log line, SQL text, a bench
// option or JSON field.
inline constexpr std::string_view METIN = "metin";          // text; no typed handling
inline constexpr std::string_view SAYI_TR = "sayi_tr";      // 1.234,56
inline constexpr std::string_view SAYI_EN = "sayi_en";      // 1,234.56
inline constexpr std::string_view TARIH_TR = "tarih_tr";    // 31.12.2025 [hh:mm[:ss]]
inline constexpr std::string_view TARIH_ISO = "tarih_iso";  // 2025-12-31[ T]hh:mm[:ss[.f]]

// The tags, in the order of TURLER (their texts).
enum class Tur { metin, sayi_tr, sayi_en, tarih_tr, tarih_iso };
inline constexpr std::array<std::string_view, 5> TURLER{METIN, SAYI_TR, SAYI_EN, TARIH_TR, TARIH_ISO};
inline std::string_view tur_metni(Tur tur) { return TURLER[static_cast<std::size_t>(tur)]; }
// The tag of a text; Tur::metin for an unknown one, which every module handles as text.
inline Tur tur_oku(std::string_view metin) {
  for (std::size_t i = 0; i < TURLER.size(); ++i)
    if (TURLER[i] == metin) return static_cast<Tur>(i);
  return Tur::metin;
}

// In the order in which inference tries them.
inline constexpr std::array<Tur, 2> TARIH_TURLERI{Tur::tarih_tr, Tur::tarih_iso};

// Share of a column's non-empty sample values that must fit a type (count * 20 >= n * 19).
inline constexpr double ESIK = 0.95;

constexpr bool sayi_turu_mu(Tur tur) { return tur == Tur::sayi_tr || tur == Tur::sayi_en; }
constexpr bool tarih_turu_mu(Tur tur) { return tur == Tur::tarih_tr || tur == Tur::tarih_iso; }

// A calendar date-time without time zone (proleptic Gregorian, years 1..9999), whole seconds.
struct Tarih {
  int yil = 1;
  int ay = 1;
  int gun = 1;
  int saat = 0;
  int dakika = 0;
  int saniye = 0;
  friend auto operator<=>(const Tarih&, const Tarih&) = default;
};

// The white space that every module trims with: U+0009-000D, U+001C-0020, U+0085, U+00A0,
// U+1680, U+2000-200A, U+2028, U+2029, U+202F, U+205F, U+3000 (not C's isspace).
bool bosluk_mu(char32_t c) noexcept;

// `metin` (UTF-8) without leading and trailing white space; a view into `metin`.
std::string_view kirp(std::string_view metin) noexcept;

// The number that `deger` (UTF-8) denotes in notation `tur` (Tur::sayi_tr or Tur::sayi_en), or
// none when it does not fit the notation (or `tur` is no number tag). Correctly rounded; huge values
// give +-inf, "-0" gives -0.0. Unicode decimal digits count with their value.
std::optional<double> sayi(std::string_view deger, Tur tur) noexcept;

// The date-time that `deger` denotes in form `tur` (Tur::tarih_tr or Tur::tarih_iso), or none
// when it does not fit the form or names no real moment (31.02.2026). An ISO fraction of a second is dropped.
std::optional<Tarih> tarih(std::string_view deger, Tur tur) noexcept;

// The type tag of one column from its sample cells (an absent cell is none). Tur::metin when no
// cell holds more than white space. Numbers are tried before dates.
Tur sutun_turu(std::span<const std::optional<std::string_view>> degerler);
Tur sutun_turu(std::span<const std::optional<std::string>> degerler);
Tur sutun_turu(std::span<const std::string> degerler);

// A value of an SQL result cell: SQL NULL (std::monostate), text, boolean, 64-bit integer,
// double, DECIMAL as its exact text, an integer beyond 64 bits as its text, a date or date-time,
// or the text form of any other kind. The SQL session produces it; the writers take it as it is.
struct TarihSaat {
  std::int64_t yil = 1970;  // proleptic Gregorian; may lie outside 1..9999
  int ay = 1;
  int gun = 1;
  int saat = 0;
  int dakika = 0;
  int saniye = 0;
  int mikro = 0;                    // microseconds 0..999999
  bool saatli = false;              // a date-time (true) or a date (false)
  std::optional<int> dilim_dakika;  // offset from UTC in minutes when it has a time zone
};
struct Ondalik {  // a DECIMAL, as its exact decimal text ("1.10", "-3")
  std::string metin;
};
struct BuyukTamsayi {  // an integer beyond 64 bits (HUGEINT, UBIGINT), as its decimal text
  std::string metin;
};
struct DigerDeger {  // any other kind (time of day, interval, blob, list ...): its text form
  std::string metin;
};
using Deger =
    std::variant<std::monostate, std::string, bool, std::int64_t, double, Ondalik, BuyukTamsayi, TarihSaat, DigerDeger>;

}  // namespace orvantis::turler
