#pragma once
// The Python interpreter with openpyxl, for tests that decode our outputs with code that shares
// nothing with the writers; empty when it is not installed.
#include <cstdlib>
#include <string>

namespace orvantis::test {

inline std::string python_openpyxl() {
  for (const char* p : {"/usr/bin/python3", "python3"}) {
    const std::string komut = std::string(p) + " -c \"import openpyxl\" >/dev/null 2>&1";
    if (std::system(komut.c_str()) == 0) return p;
  }
  return {};
}

}  // namespace orvantis::test
