// Entry point. The start-up sequence so far: the log, the self-check switch, the settings, the
// exit line.
#include <string_view>
#include <system_error>

#include "orvantis/ayar.h"
#include "orvantis/gunluk.h"
#include "orvantis/oz_denetim.h"

namespace {

// `--oz-denetim FOLDER`: the engine's end-to-end check without a window, lock or settings.
// The argument after the switch is the folder whatever it looks like; without one the code is 2.
int oz_denetim_calistir(int argc, char** argv, int konum) {
  using namespace orvantis;
  int kod = 2;
  if (konum + 1 < argc) {
    try {
      kod = oz_denetim::calistir(argv[konum + 1]);
    } catch (...) {
      // The folder is a file, the sample cannot be written, ...: logged by type, never a crash.
      gunluk::yakalanmamis_istisna();
      kod = 1;
    }
  }
  gunluk::cikis("oz_denetim");
  return kod;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orvantis;
  // The log comes first on every path. A data folder that cannot hold it does not stop the
  // program: it runs without a file log, and gunluk::dosyasiz() lets the interface say so.
  try {
    gunluk::kur();
  } catch (const std::system_error&) {
  }
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--oz-denetim") return oz_denetim_calistir(argc, argv, i);

  // Also fixes the interface language of the run; a bad settings file only gives defaults.
  ayar::yukle();
  gunluk::cikis("pencere_kapat");
  return 0;
}
