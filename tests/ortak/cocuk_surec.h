#pragma once
// This test program started once more as a child process, the way a second instance of the
// program runs beside the first. The child finds the environment variable `degisken` set to a
// path and does its part before main, in a static initialiser of the test file that reads the
// variable with cocuk_degiskeni(); it ends there with std::_Exit, so no test runs in it.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace orvantis::test {

// The path in `degisken` when this process is such a child.
inline std::optional<std::filesystem::path> cocuk_degiskeni(const char* degisken) {
#ifdef _WIN32
  const std::wstring ad(degisken, degisken + std::char_traits<char>::length(degisken));
  if (const wchar_t* d = _wgetenv(ad.c_str()); d != nullptr && *d != L'\0') return std::filesystem::path(d);
#else
  if (const char* d = std::getenv(degisken); d != nullptr && *d != '\0') return std::filesystem::path(d);
#endif
  return std::nullopt;
}

// Waits up to `ms` for `kosul`.
template <class F>
bool bekle_ki(F kosul, int ms) {
  const auto son = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!kosul()) {
    if (std::chrono::steady_clock::now() > son) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class CocukSurec {
 public:
  CocukSurec(const char* degisken, const std::filesystem::path& deger) {
#ifdef _WIN32
    const std::wstring ad(degisken, degisken + std::char_traits<char>::length(degisken));
    std::wstring program(32768, L'\0');
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    std::wstring komut = L"\"" + program + L"\"";
    // The child inherits this process's environment block, set only for the time of the start.
    SetEnvironmentVariableW(ad.c_str(), deger.c_str());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL basladi =
        CreateProcessW(program.c_str(), komut.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(ad.c_str(), nullptr);
    if (basladi) {
      CloseHandle(pi.hThread);
      surec_ = pi.hProcess;
    }
#else
    std::vector<std::string> ortam;
    const std::string onek = std::string(degisken) + "=";
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string_view(*e).rfind(onek, 0) != 0) ortam.emplace_back(*e);
    ortam.push_back(onek + deger.string());
    std::vector<char*> ortam_c;
    for (auto& e : ortam) ortam_c.push_back(e.data());
    ortam_c.push_back(nullptr);
    std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, ortam_c.data()) != 0) pid_ = -1;
#endif
  }
  ~CocukSurec() {
    if (calisiyor()) oldur();
  }
  CocukSurec(const CocukSurec&) = delete;
  CocukSurec& operator=(const CocukSurec&) = delete;

  bool calisiyor() const {
#ifdef _WIN32
    return surec_ != nullptr;
#else
    return pid_ > 0;
#endif
  }

  // Waits for the end; the exit code, or -1 when the child did not start or end normally.
  int bekle() {
    if (!calisiyor()) return -1;
#ifdef _WIN32
    WaitForSingleObject(surec_, INFINITE);
    DWORD kod = 0;
    const bool tamam = GetExitCodeProcess(surec_, &kod);
    CloseHandle(surec_);
    surec_ = nullptr;
    return tamam ? static_cast<int>(kod) : -1;
#else
    int durum = 0;
    const pid_t r = waitpid(pid_, &durum, 0);
    pid_ = -1;
    return r > 0 && WIFEXITED(durum) ? WEXITSTATUS(durum) : -1;
#endif
  }

  // Ends the child at once, as a crash or the task manager would (no handler of its own runs).
  void oldur() {
    if (!calisiyor()) return;
#ifdef _WIN32
    TerminateProcess(surec_, 9);
#else
    kill(pid_, SIGKILL);
#endif
    bekle();
  }

 private:
#ifdef _WIN32
  HANDLE surec_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

}  // namespace orvantis::test
