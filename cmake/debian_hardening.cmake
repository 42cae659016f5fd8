# Debian's hardening on everything built for Linux, as the build machine's
# own dpkg-buildflags asks for it with every hardening feature on: each
# release adds to it (Debian 13 stack-clash protection, and branch
# protection on arm64). Its optimisation, debug and path-mapping flags are
# left out: the build type and the project set those. Where dpkg-buildflags
# is not there, the hardening of Debian 12, which every release since has kept.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

find_program(VORLAN_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(VORLAN_DPKG_BUILDFLAGS)
if(VORLAN_DPKG_BUILDFLAGS)
  # For the architecture built for, which a cross toolchain names.
  set(host)
  if(VORLAN_DEBIAN_ARCHITECTURE)
    set(host DEB_HOST_ARCH=${VORLAN_DEBIAN_ARCHITECTURE})
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host}
                            "${VORLAN_DPKG_BUILDFLAGS}" --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(g[0-9]*|O[0-9sgz]?|f(file|debug|macro)-prefix-map=.*)$")
    set(hardening_${kind} ${flags})
  endforeach()
else()
  set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
# Fortified calls need the optimiser: glibc says so for every file of a
# Debug build, which warnings-as-errors would stop.
list(TRANSFORM hardening_CPPFLAGS REPLACE "^(-D_FORTIFY_SOURCE=.*)$" "$<$<NOT:$<CONFIG:Debug>>:\\1>")
add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
add_link_options(${hardening_LDFLAGS})
# Control-flow protection wherever the compiler has it (x86), which Debian
# asks for on amd64 from its 13th release on.
check_cxx_compiler_flag(-fcf-protection VORLAN_HAS_CF_PROTECTION)
if(VORLAN_HAS_CF_PROTECTION)
  add_compile_options(-fcf-protection)
endif()
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
