/*
 * Translates a path under the local application-data folder into the package-private copy an
 * outside program must open, when the program runs from a package. Paths are split by Windows
 * rules into a case-folded root and components, compared component by component after folding, and
 * the components below the folder are appended to LOCALAPPDATA\Packages\<family>\LocalCache\Local.
 * A path outside the folder or a missing twin yields the path unchanged.
 */
#include "orvantis/sistem/paket.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>

#include "orvantis/platform/platform.h"

namespace orvantis::paket {

namespace fs = std::filesystem;

namespace {

// The root is folded by parcala; the components keep their case and are folded only when compared.
struct WindowsYolu {
  std::string kok;  // "C:", "C:\", "\", "\\server\share\" or empty, folded
  std::vector<std::string> parcalar;
};

// Case-folded text for comparing (simple per-character lower case, locale-independent).
std::string katla(std::string_view s) {
  std::string sonuc;
  int32_t i = 0;
  const int32_t n = static_cast<int32_t>(s.size());
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  while (i < n) {
    const int32_t bas = i;
    UChar32 c;
    U8_NEXT(p, i, n, c);
    // An ill-formed sequence is copied as its raw bytes, so texts that differ there still compare
    // unequal.
    if (c < 0) {
      sonuc.append(s.substr(static_cast<std::size_t>(bas), static_cast<std::size_t>(i - bas)));
      continue;
    }
    char b[4];
    int32_t k = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<uint8_t*>(b), k, u_tolower(c));
    sonuc.append(b, static_cast<std::size_t>(k));
  }
  return sonuc;
}

WindowsYolu parcala(std::string_view ham) {
  std::string s(ham);
  for (char& c : s)
    if (c == '/') c = '\\';
  WindowsYolu y;
  std::size_t i = 0;
  // Example: "//srv/share/a" gives root "\\srv\share\" and the component "a"; with no share part,
  // the whole text plus a backslash is the root and no components follow.
  if (s.size() >= 2 && s[0] == '\\' && s[1] == '\\') {
    // \\server\share\ is one root.
    std::size_t sunucu_sonu = s.find('\\', 2);
    std::size_t paylasim_sonu = sunucu_sonu == std::string::npos ? std::string::npos : s.find('\\', sunucu_sonu + 1);
    y.kok = s.substr(0, paylasim_sonu) + "\\";
    i = paylasim_sonu == std::string::npos ? s.size() : paylasim_sonu + 1;
  } else {
    if (s.size() >= 2 && s[1] == ':') {
      y.kok = s.substr(0, 2);
      i = 2;
    }
    if (i < s.size() && s[i] == '\\') {
      y.kok += '\\';
      ++i;
    }
  }
  y.kok = katla(y.kok);
  // Runs up to i == size so the text after the last separator is kept; empty and "." components
  // are dropped, while ".." stays as a component.
  while (i <= s.size()) {
    std::size_t son = s.find('\\', i);
    if (son == std::string::npos) son = s.size();
    std::string parca = s.substr(i, son - i);
    if (!parca.empty() && parca != ".") y.parcalar.push_back(parca);
    i = son + 1;
  }
  return y;
}

std::string utf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

fs::path utf8_yol(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

// LOCALAPPDATA as UTF-8 text, empty when unset. Windows reads it wide: the narrow
// environment holds the ANSI code page, which loses a user name outside it.
std::string yerel_ortami() {
#ifdef _WIN32
  const wchar_t* d = ::_wgetenv(L"LOCALAPPDATA");
  return d ? utf8(fs::path(d)) : std::string();
#else
  const char* d = std::getenv("LOCALAPPDATA");
  return d ? std::string(d) : std::string();
#endif
}

}  // namespace

std::optional<std::string> aile_adi() { return platform::paket_aile_adi(); }

std::optional<std::vector<std::string>> altindaki_parcalar(std::string_view yol, std::string_view klasor) {
  const WindowsYolu y = parcala(yol), k = parcala(klasor);
  if (y.kok != k.kok || y.parcalar.size() < k.parcalar.size()) return std::nullopt;
  for (std::size_t i = 0; i < k.parcalar.size(); ++i)
    if (katla(y.parcalar[i]) != katla(k.parcalar[i])) return std::nullopt;
  return std::vector<std::string>(y.parcalar.begin() + static_cast<std::ptrdiff_t>(k.parcalar.size()),
                                  y.parcalar.end());
}

fs::path disaridan_yol(const fs::path& yol, const std::optional<std::string>& aile, const std::string& yerel) {
  if (!aile) return yol;
  auto goreli = altindaki_parcalar(utf8(yol), yerel);
  if (!goreli) return yol;
  fs::path ikiz = utf8_yol(yerel) / "Packages" / utf8_yol(*aile) / "LocalCache" / "Local";
  for (const std::string& p : *goreli) ikiz /= utf8_yol(p);
  std::error_code e;
  // An error while checking counts as a missing twin.
  return fs::exists(ikiz, e) ? ikiz : yol;
}

fs::path disaridan_yol(const fs::path& yol) {
  std::optional<std::string> aile = aile_adi();
  if (!aile) return yol;
  return disaridan_yol(yol, aile, yerel_ortami());
}

}  // namespace orvantis::paket
