#pragma once
// What is particular to the product: version, names, links and recognised file extensions.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace orvantis {

inline constexpr std::string_view SURUM = "1.0.0";

namespace urun {

inline constexpr std::string_view URUN_ADI = "Orvantis";
// Name of the data folder under the local application-data folder.
inline constexpr std::string_view VERI_KLASOR_ADI = "Orvantis";
// The product's path segment on the maker's web site.
inline constexpr std::string_view SITE_KODU = "orvantis";
inline constexpr std::string_view SITE_ADRESI = "https://www.tessarwind.com";
inline constexpr std::string_view DESTEK_EPOSTA = "destek@tessarwind.com";
// Extensions shown as delimited text; no operation accepts or refuses a file by them.
inline constexpr std::array<std::string_view, 4> TANINAN_UZANTILAR = {".csv", ".tsv", ".tab", ".txt"};

// Privacy and licence pages: the Turkish site for "tr", the default site for any other code
// (none included).
std::string gizlilik_url(const std::optional<std::string>& dil);
std::string lisanslar_url(const std::optional<std::string>& dil);
// "mailto:<support address>?subject=Orvantis", with no further encoding.
std::string destek_mailto();

}  // namespace urun
}  // namespace orvantis
