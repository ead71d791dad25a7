#include "orvantis/gunluk.h"

#include <cstdio>

namespace orvantis::gunluk {

std::optional<std::string> bicimle(const char* bicim, std::initializer_list<detay::Arguman>) {
  return std::string(bicim);
}

void Gunlukcu::yaz(Seviye, const char*, std::initializer_list<detay::Arguman>) noexcept {}

Gunlukcu& kur(const std::optional<std::filesystem::path>&) {
  static Gunlukcu g;
  return g;
}
Gunlukcu& get() { return kur(); }
bool dosyasiz() { return false; }
std::error_code dosyasiz_hatasi() { return {}; }
void cikis(std::string_view) noexcept {}
void kapat() noexcept {}
std::string istisna_ozeti(std::string_view tur, const std::vector<Cerceve>*) { return std::string(tur); }
const char* tur_adi(const std::exception&) noexcept { return "exception"; }
const char* tur_adi(const std::exception_ptr&) noexcept { return "exception"; }
void thread_istisnasi() noexcept {}
void yakalanmamis_istisna() noexcept {}

}  // namespace orvantis::gunluk
