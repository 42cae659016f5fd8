# Cross compiling for 64-bit Arm Linux with Debian's own cross toolchain
# (crossbuild-essential-arm64) and its :arm64 libraries, kept where Debian
# keeps every architecture's: /usr/lib/aarch64-linux-gnu, which find_package
# searches once it knows the architecture's name (a find root would not do:
# there is no separate tree).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Debian's name for the architecture: its packages, and the flags
# dpkg-buildflags gives for it.
set(VORLAN_DEBIAN_ARCHITECTURE arm64)
# pkg-config's files of that architecture alone, not this machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# Its programs run under qemu's user emulation, named outright: the kernel's
# binfmt handler may not be mounted (containers, CI machines).
find_program(VORLAN_QEMU_AARCH64 NAMES qemu-aarch64-static qemu-aarch64)
if(VORLAN_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VORLAN_QEMU_AARCH64}")
endif()
