# Lays out a Windows program folder (cmake -P): Qt's plugins under plugins/, its translations
# under translations/, a qt.conf that points Qt there, and every DLL the programs and plugins
# load, found by following their import tables through the given folders. DLLs found in none
# of them are the system's own.
#   HEDEF       the folder
#   KLASORLER   folders that hold the DLLs (lists joined by "|")
#   EKLENTILER  Qt's plugin folder
#   CEVIRILER   the folder of Qt's qtbase_*.qm
#   OBJDUMP     MinGW's objdump
#   KOKLER      programs and DLLs laid in the folder whose imports are followed (besides the
#               plugins')
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" KLASORLER "${KLASORLER}")
string(REPLACE "|" ";" KOKLER "${KOKLER}")

# Lower-case name -> path of every DLL in the folders; the first folder that has a name wins.
set(_adlar "")
foreach(k ${KLASORLER})
  file(GLOB _dller "${k}/*.dll")
  foreach(d ${_dller})
    get_filename_component(ad ${d} NAME)
    string(TOLOWER ${ad} ad)
    if(NOT DEFINED _yol_${ad})
      set(_yol_${ad} ${d})
      list(APPEND _adlar ${ad})
    endif()
  endforeach()
endforeach()

file(MAKE_DIRECTORY ${HEDEF}/plugins ${HEDEF}/translations)
set(_kokler ${KOKLER})
foreach(tur platforms styles iconengines imageformats)
  file(GLOB _eklentiler "${EKLENTILER}/${tur}/*.dll")
  file(MAKE_DIRECTORY ${HEDEF}/plugins/${tur})
  foreach(e ${_eklentiler})
    file(COPY ${e} DESTINATION ${HEDEF}/plugins/${tur})
    list(APPEND _kokler ${e})
  endforeach()
endforeach()
file(GLOB _ceviriler "${CEVIRILER}/qtbase_*.qm")
file(COPY ${_ceviriler} DESTINATION ${HEDEF}/translations)
file(WRITE ${HEDEF}/qt.conf.yeni "[Paths]\nPrefix = .\nPlugins = plugins\nTranslations = translations\n")
file(COPY_FILE ${HEDEF}/qt.conf.yeni ${HEDEF}/qt.conf ONLY_IF_DIFFERENT)
file(REMOVE ${HEDEF}/qt.conf.yeni)

foreach(k ${KOKLER})
  get_filename_component(_k ${k} DIRECTORY)
  if(NOT _k STREQUAL HEDEF)
    file(COPY ${k} DESTINATION ${HEDEF})
  endif()
endforeach()

# Follows the import tables breadth first from the roots.
set(_kuyruk ${_kokler})
set(_gorulen "")
while(_kuyruk)
  list(POP_FRONT _kuyruk dosya)
  execute_process(COMMAND ${OBJDUMP} -p ${dosya} OUTPUT_VARIABLE _cikti RESULT_VARIABLE _kod)
  if(NOT _kod EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${dosya}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\r\n]+" _isimler "${_cikti}")
  foreach(satir ${_isimler})
    string(REGEX REPLACE "^DLL Name: " "" ad "${satir}")
    string(STRIP "${ad}" ad)
    string(TOLOWER "${ad}" ad)
    if(DEFINED _yol_${ad} AND NOT ad IN_LIST _gorulen)
      list(APPEND _gorulen ${ad})
      list(APPEND _kuyruk ${_yol_${ad}})
      file(COPY ${_yol_${ad}} DESTINATION ${HEDEF})
    endif()
  endforeach()
endwhile()
