#pragma once
// A log of the test's own: the data folder (LOCALAPPDATA) points at a fresh folder while the
// object lives, so the log is set up anew there. The log is closed before the folder is
// removed, and the old data folder comes back: on Windows a file still open keeps its name in
// the folder (a deletion waits for its last handle), and removing the folder around it fails
// or, with the standard library's removal, may never end.
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "ortak/gecici_klasor.h"
#include "ortak/ortam.h"
#include "orvantis/gunluk.h"
#include "orvantis/yollar.h"

namespace orvantis::test {

class GeciciGunluk {
 public:
  GeciciGunluk() {
    gunluk::kapat();
#ifdef _WIN32
    if (const wchar_t* d = _wgetenv(L"LOCALAPPDATA")) eski_ = d;
#else
    if (const char* d = std::getenv("LOCALAPPDATA")) eski_ = d;
#endif
    setenv("LOCALAPPDATA", veri_.yol().c_str(), 1);
  }
  ~GeciciGunluk() {
    gunluk::kapat();
    if (eski_)
      setenv("LOCALAPPDATA", eski_->c_str(), 1);
    else
      unsetenv("LOCALAPPDATA");
  }
  GeciciGunluk(const GeciciGunluk&) = delete;
  GeciciGunluk& operator=(const GeciciGunluk&) = delete;

  // What the log holds so far.
  std::string metin() const { return GeciciKlasor::oku(yollar::gunluk_klasoru() / "orvantis.log"); }

 private:
  GeciciKlasor veri_;
  std::optional<std::filesystem::path::string_type> eski_;
};

}  // namespace orvantis::test
