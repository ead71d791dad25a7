#include <sys/resource.h>

#include <cstdio>
#include <exception>

#include "alt_komut.h"

namespace orvantis::bench {

std::vector<AltKomut>& alt_komutlar() {
  static std::vector<AltKomut> liste;
  return liste;
}

double tepe_bellek_mb() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return static_cast<double>(r.ru_maxrss) / 1024.0;
}

std::string json_metin(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"':
        o += "\\\"";
        break;
      case '\\':
        o += "\\\\";
        break;
      case '\n':
        o += "\\n";
        break;
      case '\r':
        o += "\\r";
        break;
      case '\t':
        o += "\\t";
        break;
      default:
        if (c < 0x20) {
          char b[8];
          std::snprintf(b, sizeof b, "\\u%04x", c);
          o += b;
        } else {
          o += static_cast<char>(c);
        }
    }
  }
  return o + "\"";
}

}  // namespace orvantis::bench

int main(int argc, char** argv) {
  using namespace orvantis::bench;
  if (argc >= 2) {
    for (const auto& k : alt_komutlar()) {
      if (k.ad == argv[1]) {
        try {
          return k.islev(std::vector<std::string>(argv + 2, argv + argc));
        } catch (const std::exception& e) {
          std::fprintf(stderr, "orvantis-bench %s: %s\n", argv[1], e.what());
          return 1;
        }
      }
    }
  }
  std::fprintf(stderr, "usage:\n");
  for (const auto& k : alt_komutlar())
    std::fprintf(stderr, "  orvantis-bench %s %s\n", k.ad.c_str(), k.kullanim.c_str());
  return 2;
}
