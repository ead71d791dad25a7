#pragma once
// Paths of the per-user data folder and its parts. The path functions only compute paths
// (computed afresh at every call, nothing cached) and never touch the disk; folders are made
// by their writers through hazirla().
#include <filesystem>
#include <system_error>

namespace orvantis::yollar {

// Orvantis under the local application-data folder (platform::yerel_uygulama_verisi()).
std::filesystem::path veri_klasoru();
// gunluk in the data folder: the diagnostic log and the crash file.
std::filesystem::path gunluk_klasoru();
// ayarlar.json in the data folder.
std::filesystem::path ayarlar_dosyasi();
// gecici in the data folder: temporary copies, spill folders, half-finished outputs.
std::filesystem::path gecici_klasoru();

// Creates `klasor` with every missing parent (an existing folder is fine) and returns it.
// Throws std::system_error (keeping errno) when it cannot be created, e.g. the name is a file.
std::filesystem::path hazirla(const std::filesystem::path& klasor);

// Empties the temporary folder left by an earlier run and returns how many entries stayed.
// Never throws: an entry that cannot be removed counts once (a folder stops at its first
// failure and still counts once; a link to a folder is never followed and counts once), and a
// temporary folder that exists but cannot be listed counts once, with its error put in
// `listeleme_hatasi` when given. A missing folder gives 0. Logs nothing (the caller does).
int gecici_temizle(std::error_code* listeleme_hatasi = nullptr);

}  // namespace orvantis::yollar
