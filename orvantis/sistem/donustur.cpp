#include "orvantis/sistem/donustur.h"

#include <stdexcept>

namespace orvantis::donustur {

std::optional<std::string> kodlama_bom(const std::filesystem::path&) { throw std::logic_error("yapilmadi"); }
bool utf8_kopya(const std::filesystem::path&, const std::filesystem::path&, const Ilerleme&, const Iptal&) {
  throw std::logic_error("yapilmadi");
}
bool sorgu_kopyasi(const dizin::Dizin&, const std::filesystem::path&, const Ilerleme&, const Iptal&) {
  throw std::logic_error("yapilmadi");
}
namespace detay {
std::string karisik_blok(std::string_view, char) { throw std::logic_error("yapilmadi"); }
void yarim_sil(const std::filesystem::path&) noexcept {}
}  // namespace detay

}  // namespace orvantis::donustur
