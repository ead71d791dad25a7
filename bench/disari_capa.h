#pragma once
// The anchor of the export figures: the source copied as `cp` copies it (the kernel's copy, read
// and write where it refuses) to a temporary file beside the job's output, then `sync`, timed
// in the same run as the job so that their ratio can be read off directly.
#include <filesystem>
#include <string>

#include "alt_komut.h"
#include "orvantis/platform/platform.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace orvantis::bench {

// Seconds of copying `kaynak` into folder `klasor` and syncing; the copy is removed afterwards.
inline double cp_sync_saniye(const std::filesystem::path& kaynak, const std::filesystem::path& klasor) {
  const auto gecici = (klasor.empty() ? std::filesystem::path(".") : klasor) /
                      (".cp_sync_" + platform::uuid_hex().substr(0, 8) + ".tmp");
  const auto t0 = Saat::now();
  {
    platform::OkumaDosyasi f(kaynak);
    platform::YazmaDosyasi h(gecici);
    platform::kopyala(f, 0, h, static_cast<std::int64_t>(std::filesystem::file_size(kaynak)));
    h.kapat();
  }
#ifdef _WIN32
  platform::diske_yaz(gecici);
#else
  ::sync();
#endif
  const double saniye = gecen(t0);
  std::error_code e;
  std::filesystem::remove(gecici, e);
#ifndef _WIN32
  ::sync();  // the job starts with nothing of the anchor's left to write
#endif
  return saniye;
}

}  // namespace orvantis::bench
