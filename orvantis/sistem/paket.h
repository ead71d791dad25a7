#pragma once
// Store-package (MSIX) detection. A packaged program's newly created folders under the local
// application-data folder really live in the package's private copy
// (LOCALAPPDATA\Packages\<family>\LocalCache\Local\...), where programs outside the package do
// not see them. The program itself always uses the ordinary paths; only a path handed to
// another program (File Explorer) is translated. No state, no cache.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::paket {

// The running package's family name, or none when the program does not run from a package.
// Throws std::system_error (the call's return code, text "GetCurrentPackageFamilyName")
// when Windows answers otherwise than expected.
std::optional<std::string> aile_adi();

// The path an outside program must open for `yol`: the package-private twin when the program
// is packaged, `yol` lies under LOCALAPPDATA and the twin exists; otherwise `yol`. An error of
// aile_adi() reaches the caller.
std::filesystem::path disaridan_yol(const std::filesystem::path& yol);

// The same with the family name and the local application-data folder given as UTF-8 texts
// (unset counts as empty, which is the current folder).
std::filesystem::path disaridan_yol(const std::filesystem::path& yol, const std::optional<std::string>& aile,
                                    const std::string& yerel);

// The components of `yol` below `klasor` under Windows path rules (case-insensitive, "/" and
// "\" alike, drive or share root compared the same way, "." components ignored); empty when
// `yol` is the folder itself, none when it does not lie under it. An empty `klasor` is the
// current folder: every relative path lies under it, no absolute one does.
std::optional<std::vector<std::string>> altindaki_parcalar(std::string_view yol, std::string_view klasor);

}  // namespace orvantis::paket
