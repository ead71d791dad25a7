#pragma once
// The few calls that differ between Windows and other systems. Each has the real call under
// _WIN32 and an equivalent elsewhere, so every feature runs and is tested on any system.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace orvantis::platform {

// The local application-data folder: LOCALAPPDATA when set and not empty (on every system),
// else AppData\Local under the home folder on Windows, else $XDG_DATA_HOME, else
// ~/.local/share.
std::filesystem::path yerel_uygulama_verisi();

// The user's home folder (USERPROFILE on Windows, HOME elsewhere).
std::filesystem::path ev_klasoru();

// The folder that holds the running executable; the package data lies beside it.
std::filesystem::path program_klasoru();

// Interface language code of the user's system, lower case ("tr", "en", ...): on Windows
// from GetUserDefaultUILanguage, elsewhere from the first set of LC_ALL, LC_MESSAGES, LANG.
std::string arayuz_dili();

// The system's ANSI code page number (1254, 1252, 932, 65001, ...). Elsewhere than Windows
// 1254 when the locale's language is Turkish, else 1252. Tests may fix the value.
int ansi_kod_sayfasi();
void ansi_kod_sayfasi_sabitle(std::optional<int> kod_sayfasi);

// Store-package family name of this process, or none when it does not run from a package.
// Throws std::system_error (the return code, "GetCurrentPackageFamilyName") when Windows
// answers otherwise than expected.
std::optional<std::string> paket_aile_adi();

// 32 lower-case hexadecimal digits of a random (version 4) UUID.
std::string uuid_hex();

// Forces a written file to disk. Throws std::system_error with the errno.
void diske_yaz(const std::filesystem::path& dosya);
// Forces a folder's entries (a rename into it) to disk; does nothing where that has no meaning.
void klasoru_diske_yaz(const std::filesystem::path& klasor);
// Moves `kaynak` over `hedef` in one atomic step (rename(2); MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH on Windows). Throws std::system_error.
void yerine_koy(const std::filesystem::path& kaynak, const std::filesystem::path& hedef);

// True when both paths name the same existing file (device and inode after following links);
// when either side is missing, compares the absolute, lexically normal forms.
bool ayni_dosya(const std::filesystem::path& a, const std::filesystem::path& b);

// Number of logical processors (at least 1).
int mantiksal_islemci();

// The process's resident memory in bytes, and the machine's physical memory in bytes; 0 where
// the system does not tell.
std::uint64_t yerlesik_bellek();
std::uint64_t fiziksel_bellek();

// Raises the soft limit of open files to the hard limit where the system has one; returns the
// limit in force afterwards (or a large number where there is no such limit).
std::uint64_t acik_dosya_sinirini_yukselt();

// Names the calling thread for debuggers and crash dumps: SetThreadDescription on Windows,
// pthread_setname_np elsewhere (cut to the 15 bytes Linux allows). Failures are ignored.
void is_parcacigi_adlandir(const std::string& ad);

// Sleeps about `sure`, also for a few milliseconds: a high-resolution waitable timer on
// Windows (whose plain Sleep rounds up to the 15.6 ms tick), nanosleep elsewhere.
void kisa_uyu(std::chrono::nanoseconds sure);

}  // namespace orvantis::platform
