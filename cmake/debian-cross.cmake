# Cross compiling for another Debian architecture with Debian's own cross
# toolchain (crossbuild-essential-ARCH) and its :ARCH libraries, kept where
# Debian keeps every architecture's: /usr/lib/<multiarch folder>, which
# find_package searches once it knows the folder (a find root would not do:
# there is no separate tree). The architecture is Debian's name for it,
# VORLAN_DEBIAN_ARCHITECTURE, a preset's cache variable; the builds for it
# ask dpkg-buildflags for its flags by that name.
set(CMAKE_SYSTEM_NAME Linux)
include(${CMAKE_CURRENT_LIST_DIR}/debian_architectures.cmake)

# The try_compile projects CMake makes read this file again, and see only
# the variables named here.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLAN_DEBIAN_ARCHITECTURE)
vorlan_debian_architecture("${VORLAN_DEBIAN_ARCHITECTURE}" row)
if(NOT row)
  message(FATAL_ERROR "VORLAN_DEBIAN_ARCHITECTURE is \"${VORLAN_DEBIAN_ARCHITECTURE}\": name one of the "
                      "architectures in cmake/debian_architectures.cmake")
endif()
list(GET row 1 prefix)
list(GET row 2 multiarch)
list(GET row 3 CMAKE_SYSTEM_PROCESSOR)

set(CMAKE_C_COMPILER ${prefix}-gcc)
set(CMAKE_CXX_COMPILER ${prefix}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${multiarch})
# pkg-config's files of that architecture alone, not this machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${multiarch}/pkgconfig:/usr/share/pkgconfig)
# Its programs run under qemu's user emulation; the loader and libraries
# are the :ARCH packages' own, where multiarch puts them.
vorlan_qemu_for("${VORLAN_DEBIAN_ARCHITECTURE}" emulator)
if(emulator)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${emulator}")
endif()
