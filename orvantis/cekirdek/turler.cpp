#include "orvantis/cekirdek/turler.h"

namespace orvantis::turler {

bool bosluk_mu(char32_t) noexcept { return false; }
std::string_view kirp(std::string_view metin) noexcept { return metin; }
std::optional<double> sayi(std::string_view, std::string_view) noexcept { return std::nullopt; }
std::optional<Tarih> tarih(std::string_view, std::string_view) noexcept { return std::nullopt; }
std::string_view sutun_turu(std::span<const std::optional<std::string_view>>) { return METIN; }
std::string_view sutun_turu(std::span<const std::optional<std::string>>) { return METIN; }
std::string_view sutun_turu(std::span<const std::string>) { return METIN; }

}  // namespace orvantis::turler
