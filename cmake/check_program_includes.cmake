# Fails where the program's own code (app/, graphics/, scene/) names a header
# by a path of the stand-ins: it includes the platform's headers by name
# (<windows.h>, <d3d9.h>) and its own folders' headers by their folder.
#   cmake -DSOURCE_DIR=<project> -P check_program_includes.cmake
file(GLOB_RECURSE sources "${SOURCE_DIR}/app/*" "${SOURCE_DIR}/graphics/*" "${SOURCE_DIR}/scene/*")
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "platform/" OR (line MATCHES "\"" AND NOT line MATCHES "\"(app|graphics|scene)/[^\"./][^\"]*\""))
      file(RELATIVE_PATH where "${SOURCE_DIR}" "${source}")
      list(APPEND offenders "${where}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " listed)
  message(FATAL_ERROR "the program's code includes beyond its own folders and the platform's headers:\n  ${listed}")
endif()
