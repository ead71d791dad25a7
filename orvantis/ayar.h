#pragma once
// The user's four settings, kept in memory once loaded from ayarlar.json in the data folder
// and written back whole after every change (ayarlar.tmp, sync, one atomic replace). A
// missing, corrupt or ill-typed file never stops the program: a bad key falls back to its
// default with one warning, an unreadable file gives all defaults with one warning, and a
// failed write keeps the new value in memory for the run with one warning. Interface thread
// only. The log never gets a value or a path, only key names, type names and error numbers.
#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "orvantis/platform/adli_hata.h"

namespace orvantis::ayar {

// Colour schemes: follow Windows, light, dark.
inline constexpr std::array<std::string_view, 3> TEMALAR = {"sistem", "acik", "koyu"};
inline constexpr std::size_t SON_DOSYA_SAYISI = 8;

// A settings value: none, a text (valid UTF-8), or a list of texts.
using Deger = std::variant<std::monostate, std::string, std::vector<std::string>>;

// The keys in their fixed order (also the order of the checks and of the file's members):
//   dil           none (follow the system's language) or a code that has a language file
//   tema          one of TEMALAR, exactly; default "sistem"
//   pencere       none or any text (the main window's geometry as Base64)
//   son_dosyalar  at most SON_DOSYA_SAYISI texts, newest first; a longer list is refused whole
inline constexpr std::array<std::string_view, 4> ANAHTARLAR = {"dil", "tema", "pencere", "son_dosyalar"};
using Harita = std::vector<std::pair<std::string, Deger>>;  // the four keys, in that order

// Thrown by ayarla for an unknown key or a value that fails its key's check; the message is
// "gecersiz ayar: <key>", never the value.
class GecersizAyar : public std::invalid_argument, public platform::AdliHata {
 public:
  explicit GecersizAyar(std::string_view anahtar);
  const char* ad() const noexcept override { return "GecersizAyar"; }
};

// Loads on the first call (and the first after sifirla) and fixes the interface language:
// the saved dil when it is a non-empty text, else diller::sistem_dili(). Later calls return
// the loaded map without touching the disk.
const Harita& yukle();
// The value of a key (loading first when needed); none for a key outside the four.
Deger get(std::string_view anahtar);
// Typed reads of get(): the text, or none when the value is not a text; the list, or empty.
std::optional<std::string> metin(std::string_view anahtar);
std::vector<std::string> liste(std::string_view anahtar);
// Checks, stores and writes the whole file. Throws GecersizAyar; a failed write is logged
// (WARNING "ayar dosyasi yazilamadi errno=%s") and never reaches the caller.
void ayarla(std::string_view anahtar, const Deger& deger);
// Puts `yol` first in son_dosyalar, dropping an entry that names the same file (compared with
// slashes read as backslashes and lower-cased), keeps 8 and saves through ayarla.
void son_dosya_ekle(const std::string& yol);
// Forgets the loaded map; the next yukle/get/ayarla reads the file again.
void sifirla();

// The JSON text written for a map: indent 2, keys in order, one list item per line, "[]" when
// empty, non-ASCII unescaped, no line end after the closing brace. `satir_sonu` is the
// platform's text line end.
std::string json_metni(const Harita& a, std::string_view satir_sonu = "\n");

}  // namespace orvantis::ayar
