# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-compiling for 32-bit Arm Linux with hardware floating point (the
# 32-bit Raspberry Pi OS of the Pi Zero, 1, 2 and 3) with Debian's cross
# compiler, against the armhf libraries of Debian multiarch
# (`dpkg --add-architecture armhf`; scripts/install-deps armhf installs them).
# Tests run through qemu-user: without binfmt the kernel cannot start an armhf
# program, so CTest, test discovery and the end-to-end tests start each one
# through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
# The Architecture of the Debian package (make deb ARCH=armhf).
set(DDSVFO_DEBIAN_ARCHITECTURE armhf)

# Multiarch keeps the armhf libraries beside the host's, in /usr/lib/<triplet>:
# pkg-config must read only their .pc files, and CMake must look for no
# library of the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)

# The armhf loader and libc are those of the multiarch libc6:armhf, which sits
# at the guest's own paths (/lib/ld-linux-armhf.so.3), so qemu needs no
# library prefix; a prefix of the cross compiler's tree would pair its loader
# with the multiarch libc.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
