# The Windows build's run-time layout: the DLLs, Qt plugins and Qt translations beside the
# programs in the build's bin folder (so the tests run where they are built), and dist/, the
# folder a user copies to Windows: Orvantis.exe with exactly the DLLs it and its plugins load.

# The tests run under Wine.
find_program(WINE_PROGRAMI wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAMI})

# Where the DLLs are: the libraries scripts/setup_windows.sh built, and MinGW's own runtime.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_gcc_klasoru ${_stdcxx} DIRECTORY)
set(ORVANTIS_DLL_KLASORLERI ${_gcc_klasoru} /usr/x86_64-w64-mingw32/lib)
foreach(onek ${ORVANTIS_MINGW_ONEKLER})
  list(APPEND ORVANTIS_DLL_KLASORLERI ${onek}/bin ${onek}/lib)
endforeach()

# Qt's plugins and its own translations of its standard texts (the files are the same on every
# system); a build without the interface lays out neither.
set(ORVANTIS_QT_EKLENTILERI "")
set(ORVANTIS_QT_CEVIRILERI "")
if(ORVANTIS_ARAYUZ)
  get_target_property(_qt_core Qt6::Core IMPORTED_LOCATION_RELEASE)
  get_filename_component(_qt_kok ${_qt_core} DIRECTORY)
  get_filename_component(_qt_kok ${_qt_kok} DIRECTORY)
  set(ORVANTIS_QT_EKLENTILERI ${_qt_kok}/plugins)
  set(ORVANTIS_QT_CEVIRILERI /usr/share/qt6/translations)
endif()

# The build's folder: every DLL of the built libraries (the tests load Qt's test library too).
set(_kutuphane_dller "")
foreach(onek ${ORVANTIS_MINGW_ONEKLER})
  file(GLOB _d ${onek}/bin/*.dll ${onek}/lib/*.dll)
  list(APPEND _kutuphane_dller ${_d})
endforeach()
# The layout step's arguments but the folder and the roots (cmake/windows_yerlesim.cmake); lists
# go to it joined by "|", since a ";" would split the argument.
string(REPLACE ";" "|" _klasorler "${ORVANTIS_DLL_KLASORLERI}")
string(REPLACE ";" "|" _kutuphane_dller "${_kutuphane_dller}")
set(ORVANTIS_YERLESIM -DKLASORLER=${_klasorler} -DEKLENTILER=${ORVANTIS_QT_EKLENTILERI}
    -DCEVIRILER=${ORVANTIS_QT_CEVIRILERI} -DOBJDUMP=${CMAKE_OBJDUMP}
    -P ${CMAKE_CURRENT_LIST_DIR}/windows_yerlesim.cmake)
add_custom_target(orvantis_windows_calisma ALL
  COMMAND ${CMAKE_COMMAND} -DHEDEF=${ORVANTIS_BIN} -DKOKLER=${_kutuphane_dller} ${ORVANTIS_YERLESIM}
  VERBATIM)
