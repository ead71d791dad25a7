#pragma once
// Interface texts: D(key, fields) looks a dotted lower-case key up in the active language's
// file, then in English, then gives the key itself, so a missing text never stops a window.
// The texts live in one UTF-8 JSON object per language, <code>.json in the folder `diller`
// beside the program; "dil.ad" holds the language's own name. The active language is fixed
// once per run by the settings load (ayar::yukle).
#include <concepts>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::diller {

// The fallback language.
inline constexpr std::string_view YEDEK_DIL = "en";

// A named field's value: a text, or a whole number written in decimal digits without grouping.
class Alan {
 public:
  Alan(const char* s) : metin_(s ? s : "") {}
  Alan(std::string s) : metin_(std::move(s)) {}
  Alan(std::string_view s) : metin_(s) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) Alan(T v) : metin_(std::to_string(v)) {}

  const std::string& metin() const { return metin_; }

 private:
  std::string metin_;
};

using Alanlar = std::map<std::string, Alan, std::less<>>;

// The text for `anahtar`. Without fields (or with none) the text is returned as it stands,
// braces included. With fields, each {name} is replaced by its field's value, "{{" and "}}"
// become single braces and unused fields are ignored; when a placeholder names a field not
// given, has no name, is a position number, carries anything after its name (":", "!", ".",
// "["), or a brace is unmatched, the text comes back unfilled as a whole.
std::string D(std::string_view anahtar, const Alanlar& alanlar = {});

// The text for a count `n` (the number of what the text's noun counts, not a field): for 1,
// the key's singular form `anahtar` + ".tek" when the language that holds `anahtar` has one,
// else `anahtar`; fields as in D. The singular form is taken only from the language that gives
// the text, so a language whose nouns do not change after a number needs none of its own.
std::string D_sayili(std::string_view anahtar, std::int64_t n, const Alanlar& alanlar = {});

// The active language code; "en" until ayarla_dil first runs.
std::string aktif_dil();
// Makes `dil` active when a language file exists for it (exact text), else "en".
void ayarla_dil(std::string_view dil);
// The system's interface language as a code that has a language file, else "en".
std::string sistem_dili();
// Codes of all language files, sorted by code point; the folder is listed at every call.
std::vector<std::string> mevcut_diller();
// The language's own name ("dil.ad" of its file), or the code itself.
std::string dil_adi(std::string_view dil);

// The language folder: `diller` beside the program unless set here (tests point it at the
// sources). Setting it forgets every cached language; none returns to the default.
void klasor_ayarla(const std::optional<std::filesystem::path>& klasor);
std::filesystem::path klasor();
// Forgets the cache and makes "en" active again, as at program start.
void sifirla();

// Strict UTF-8 (RFC 3629: no overlongs, no surrogates, nothing above U+10FFFF, no truncated
// sequence), the check that the language and settings files must pass.
bool utf8_gecerli(std::string_view baytlar);

}  // namespace orvantis::diller
