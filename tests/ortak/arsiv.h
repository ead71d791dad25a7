#pragma once
// Opens a zip archive for reading by its path. On Windows the path is wide and minizip's plain
// calls take a narrow name, so the wide-character file calls are used there.
#include <minizip/unzip.h>
#ifdef _WIN32
#include <minizip/iowin32.h>
#endif

#include <filesystem>

namespace orvantis::test {

inline unzFile arsiv_ac(const std::filesystem::path& yol) {
#ifdef _WIN32
  zlib_filefunc64_def islevler;
  fill_win32_filefunc64W(&islevler);
  return unzOpen2_64(yol.c_str(), &islevler);
#else
  return unzOpen64(yol.c_str());
#endif
}

}  // namespace orvantis::test
