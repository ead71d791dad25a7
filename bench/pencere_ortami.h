#pragma once
// The setting of the subcommands that open a window: a data folder of their own under the
// system's temporary folder for settings and log (removed at the end), the offscreen platform
// unless another is set, the application, and the program's icons and language files as the
// build lays them out.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "orvantis/arayuz/tessarwind_tema/simgeler.h"
#include "orvantis/diller.h"
#include "orvantis/platform/platform.h"

namespace orvantis::bench {

class PencereOrtami {
 public:
  explicit PencereOrtami(const std::string& ad)
      : veri_(std::filesystem::temp_directory_path() / ("orvantis_bench_" + ad + "_" + platform::uuid_hex())) {
    std::filesystem::create_directories(veri_);
    setenv("LOCALAPPDATA", veri_.c_str(), 1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    uygulama_ = std::make_unique<QApplication>(argc_, argv_);
    tessarwind_tema::simgeler::simgeler_klasoru_ayarla(
        QStringLiteral(ORVANTIS_BIN "/arayuz/tessarwind_tema/simgeler"));
    diller::klasor_ayarla(std::filesystem::path(ORVANTIS_BIN) / "diller");
  }
  ~PencereOrtami() {
    uygulama_.reset();
    std::error_code e;
    std::filesystem::remove_all(veri_, e);
  }
  PencereOrtami(const PencereOrtami&) = delete;
  PencereOrtami& operator=(const PencereOrtami&) = delete;

 private:
  std::filesystem::path veri_;
  int argc_ = 1;
  char ad_[15] = "orvantis-bench";
  char* argv_[2] = {ad_, nullptr};
  std::unique_ptr<QApplication> uygulama_;
};

}  // namespace orvantis::bench
