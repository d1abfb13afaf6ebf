# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 64-bit Arm Linux (a Raspberry Pi, for one) with Debian's
# cross compiler, against the arm64 libraries of Debian multiarch
# (`dpkg --add-architecture arm64`; scripts/install-deps aarch64 installs them).
# Tests run through qemu-user: without binfmt the kernel cannot start an arm64
# program, so CTest, test discovery and the end-to-end tests start each one
# through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# The Architecture of the Debian package (make deb ARCH=arm64).
set(DDSVFO_DEBIAN_ARCHITECTURE arm64)

# Multiarch keeps the arm64 libraries beside the host's, in /usr/lib/<triplet>:
# pkg-config must read only their .pc files, and CMake must look for no
# library of the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# The arm64 loader and libc are those of the multiarch libc6:arm64, which sits
# at the guest's own paths (/lib/ld-linux-aarch64.so.1), so qemu needs no
# library prefix; a prefix of the cross compiler's tree would pair its loader
# with the multiarch libc.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
