#pragma once
// setenv and unsetenv for the tests on Windows, whose C runtime has _putenv_s (which also sets
// the process's environment that the wide calls read). Windows keeps no empty variable: setting
// one to "" removes it, which every reader here takes the same way. A path's text is wide on
// Windows: it is set through the wide call, whatever its characters.
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
inline int setenv(const char* ad, const char* deger, int uzerine) {
  if (!uzerine && std::getenv(ad) != nullptr) return 0;
  return _putenv_s(ad, deger);
}
inline int setenv(const char* ad, const wchar_t* deger, int uzerine) {
  const std::wstring genis(ad, ad + std::strlen(ad));
  if (!uzerine && _wgetenv(genis.c_str()) != nullptr) return 0;
  return _wputenv_s(genis.c_str(), deger);
}
inline int unsetenv(const char* ad) { return _putenv_s(ad, ""); }
#endif
