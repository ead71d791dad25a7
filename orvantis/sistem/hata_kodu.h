#pragma once
// The codes of the engines' errors, in one enum: the query engine's (SorguHatasi), the SQL
// session's (SqlHatasi) and the export engine's (DisariHatasi) each take the codes of their own
// from it, and a failed job carries one of them to the interface. A code's text is what the log
// writes and the last part of the interface-text key the window shows it by.
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace orvantis::hata {

enum class Kod {
  okunamadi,       // the file cannot be read as CSV, or not through the index
  tutarsiz,        // DuckDB's rows do not match the index
  yer,             // memory, temporary disk or the target's free space ran out
  iptal,           // cancelled by the user: no failure
  diger,           // anything else
  tek_ifade,       // the SQL text holds no statement or more than one
  sorgu,           // DuckDB refused or failed the user's statement, or the session refused it
  kaynak_hedef,    // a target is a source or another protected file
  baslik_farkli,   // merge inputs with different headers
  cok_parca,       // a split by value would make too many files
  utf16,           // a UTF-16/32 source
  yazilamadi,      // the operating system refused a file operation
  kaynak_degisti,  // the file shrank, grew or was replaced while a job read it
};

inline constexpr std::array<std::pair<Kod, std::string_view>, 13> KOD_METINLERI{{
    {Kod::okunamadi, "okunamadi"},
    {Kod::tutarsiz, "tutarsiz"},
    {Kod::yer, "yer"},
    {Kod::iptal, "iptal"},
    {Kod::diger, "diger"},
    {Kod::tek_ifade, "tek_ifade"},
    {Kod::sorgu, "sorgu"},
    {Kod::kaynak_hedef, "kaynak_hedef"},
    {Kod::baslik_farkli, "baslik_farkli"},
    {Kod::cok_parca, "cok_parca"},
    {Kod::utf16, "utf16"},
    {Kod::yazilamadi, "yazilamadi"},
    {Kod::kaynak_degisti, "kaynak_degisti"},
}};

// The text of a code.
constexpr std::string_view kod_metni(Kod kod) {
  for (const auto& [k, m] : KOD_METINLERI)
    if (k == kod) return m;
  return "diger";
}

// The code of a text among `kodlar`; none for a text that names none of them.
template <std::size_t N>
constexpr std::optional<Kod> kod_oku(std::string_view metin, const std::array<Kod, N>& kodlar) {
  for (Kod k : kodlar)
    if (kod_metni(k) == metin) return k;
  return std::nullopt;
}

}  // namespace orvantis::hata
