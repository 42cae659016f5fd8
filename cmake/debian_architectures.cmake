# Debian's release architectures as the cross builds and their tests know
# them, one row each: Debian's name, the compilers' prefix, the multiarch
# folder, CMake's processor, qemu's user emulator.
set(vorlan_debian_architectures
  "arm64    aarch64-linux-gnu       aarch64-linux-gnu       aarch64  aarch64"
  "armhf    arm-linux-gnueabihf     arm-linux-gnueabihf     armv7l   arm"
  "armel    arm-linux-gnueabi       arm-linux-gnueabi       armv5tel arm"
  "i386     i686-linux-gnu          i386-linux-gnu          i686     i386"
  "ppc64el  powerpc64le-linux-gnu   powerpc64le-linux-gnu   ppc64le  ppc64le"
  "s390x    s390x-linux-gnu         s390x-linux-gnu         s390x    s390x"
  "mips64el mips64el-linux-gnuabi64 mips64el-linux-gnuabi64 mips64   mips64el"
  "riscv64  riscv64-linux-gnu       riscv64-linux-gnu       riscv64  riscv64")

# The row of architecture NAME as the list ROW; empty where Debian has none of that name.
function(vorlan_debian_architecture name row)
  set(found)
  foreach(line IN LISTS vorlan_debian_architectures)
    string(REGEX REPLACE " +" ";" line "${line}")
    list(GET line 0 architecture)
    if(architecture STREQUAL "${name}")
      set(found ${line})
    endif()
  endforeach()
  set(${row} ${found} PARENT_SCOPE)
endfunction()

# qemu's user emulator for architecture NAME's programs as EMULATOR, named
# outright (the kernel's binfmt handler may not be mounted: containers, CI
# machines); empty where this machine has none.
function(vorlan_qemu_for name emulator)
  vorlan_debian_architecture("${name}" row)
  set(found)
  if(row)
    list(GET row 4 qemu)
    find_program(VORLAN_QEMU_${qemu} NAMES qemu-${qemu}-static qemu-${qemu})
    if(VORLAN_QEMU_${qemu})
      set(found "${VORLAN_QEMU_${qemu}}")
    endif()
  endif()
  set(${emulator} "${found}" PARENT_SCOPE)
endfunction()
