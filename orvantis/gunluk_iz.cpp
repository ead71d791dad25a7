// Frames of the current call stack with source file, line and function, read from the
// program's debug information through GCC's libbacktrace where the build has it. Without it
// (or without debug information) there are no frames and an error is summarised by its type.
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "orvantis/gunluk.h"

#if defined(ORVANTIS_GERI_IZ) && __has_include(<backtrace.h>)
#include <backtrace.h>
#include <cxxabi.h>
#define ORVANTIS_GERI_IZ_VAR 1
#endif

namespace orvantis::gunluk::detay {

#ifdef ORVANTIS_GERI_IZ_VAR

namespace {

constexpr std::size_t AZAMI_CERCEVE = 32;

backtrace_state* durum() {
  static backtrace_state* d = backtrace_create_state(
      nullptr, 1, [](void*, const char*, int) {}, nullptr);
  return d;
}

// A mangled name is shown without its parameter list ("ns::Sinif::islev(int) const" ->
// "ns::Sinif::islev"); a plain debug-information name ("operator()") stays as it is.
std::string islev_adi(const char* ham) {
  int durum_kodu = 0;
  char* acik = abi::__cxa_demangle(ham, nullptr, nullptr, &durum_kodu);
  if (durum_kodu != 0 || acik == nullptr) {
    std::free(acik);
    return ham;
  }
  std::string s = acik;
  std::free(acik);
  std::size_t son = s.rfind(')');
  if (son != std::string::npos) {
    int derinlik = 0;
    for (std::size_t i = son + 1; i-- > 0;) {
      if (s[i] == ')') ++derinlik;
      if (s[i] == '(' && --derinlik == 0) {
        if (i > 0) s.resize(i);
        break;
      }
    }
  }
  return s;
}

int cerceve_ekle(void* veri, uintptr_t, const char* dosya, int satir, const char* islev) {
  auto* liste = static_cast<std::vector<Cerceve>*>(veri);
  // Frames without source information are the runtime's and the system's own.
  if (dosya == nullptr || islev == nullptr) return 0;
  const char* ad = std::strrchr(dosya, '/');
  ad = ad ? ad + 1 : dosya;
  // This file and the log's handler are not part of the error's story.
  if (std::strcmp(ad, "gunluk_iz.cpp") == 0 || std::strcmp(ad, "gunluk.cpp") == 0) return 0;
  liste->push_back(Cerceve{ad, satir, islev_adi(islev)});
  return liste->size() >= AZAMI_CERCEVE ? 1 : 0;
}

}  // namespace

std::vector<Cerceve> cerceveler() {
  static std::mutex kilit;  // libbacktrace's state is shared; one reader at a time
  std::lock_guard k(kilit);
  std::vector<Cerceve> iz;
  if (backtrace_state* d = durum())
    backtrace_full(
        d, 0, &cerceve_ekle, [](void*, const char*, int) {}, &iz);
  // libbacktrace gives the innermost call first; the summary reads from the outermost.
  return std::vector<Cerceve>(iz.rbegin(), iz.rend());
}

#else

std::vector<Cerceve> cerceveler() { return {}; }

#endif

}  // namespace orvantis::gunluk::detay
