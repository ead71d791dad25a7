#include "orvantis/cekirdek/xlsx.h"

#include <stdexcept>

namespace orvantis::xlsx {

namespace {
[[noreturn]] void yok() { throw std::logic_error("xlsx: not yet written"); }
}  // namespace

std::string sutun_harfi(std::size_t) { yok(); }
std::string sayfa_adi(std::string_view) { yok(); }
std::string xml(std::string_view) { yok(); }
std::optional<std::string> sayi_metni(std::string_view, std::string_view) { yok(); }
std::string kesirli_metin(double) { yok(); }

XlsxYazici::XlsxYazici(const std::filesystem::path&, std::string_view, const std::optional<std::vector<std::string>>&,
                       const std::vector<std::string>&, const std::optional<std::vector<double>>&, int) {
  yok();
}
XlsxYazici::~XlsxYazici() = default;
void XlsxYazici::satir(const std::vector<std::string>&) { yok(); }
void XlsxYazici::satir(const std::vector<std::string_view>&) { yok(); }
void XlsxYazici::satir(const std::vector<Deger>&) { yok(); }
void XlsxYazici::kapat() { yok(); }
void XlsxYazici::iptal() { yok(); }

}  // namespace orvantis::xlsx
