#pragma once
// Whether the test runs under Wine, which lacks a few things of Windows (symbolic links,
// job-object memory limits): the tests that need them are skipped there, and only there.
#ifdef _WIN32
#include <windows.h>
#endif

namespace orvantis::test {

inline bool wine_altinda() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace orvantis::test

// Skips the rest of a test under Wine, saying what Wine lacks.
#define WINE_ALTINDA_ATLA(neden) \
  if (::orvantis::test::wine_altinda()) GTEST_SKIP() << "under Wine: " << neden
