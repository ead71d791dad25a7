#pragma once
// The system's interface language for a test: the locale variables on Linux (LC_ALL, which wins
// over the others), the user's interface language on Windows, which no process can change for
// itself: the platform's value is fixed there instead.
#include <optional>
#include <string>

#include "ortak/ortam.h"
#include "orvantis/platform/platform.h"

namespace orvantis::test {

// `yerel` is the locale ("tr_TR.UTF-8"), `dil` the language Windows would give for it ("tr").
inline void sistem_dilini_ayarla(const char* yerel, const char* dil) {
#ifdef _WIN32
  (void)yerel;
  platform::arayuz_dili_sabitle(std::string(dil));
#else
  (void)dil;
  setenv("LC_ALL", yerel, 1);
#endif
}

inline void sistem_dilini_birak() {
#ifdef _WIN32
  platform::arayuz_dili_sabitle(std::nullopt);
#else
  unsetenv("LC_ALL");
#endif
}

}  // namespace orvantis::test
