// Entry point. For now the start-up sequence is: the log, the settings, the exit line.
#include <system_error>

#include "orvantis/ayar.h"
#include "orvantis/gunluk.h"

int main(int /*argc*/, char** /*argv*/) {
  using namespace orvantis;
  // The log comes first on every path. A data folder that cannot hold it does not stop the
  // program: it runs without a file log, and gunluk::dosyasiz() lets the interface say so.
  try {
    gunluk::kur();
  } catch (const std::system_error&) {
  }
  // Also fixes the interface language of the run; a bad settings file only gives defaults.
  ayar::yukle();
  gunluk::cikis("pencere_kapat");
  return 0;
}
