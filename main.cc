// SPDX-License-Identifier: GPL-3.0-or-later
// ddsvfo: a radio VFO from an AD9832/AD9835 DDS on the PC printer port.
#include "app/ddsvfo_main.h"

#ifndef DDSVFO_VERSION
#define DDSVFO_VERSION "unknown"
#endif

int main(int argc, char** argv) { return ddsvfo::ddsvfo_main(argc, argv, DDSVFO_VERSION); }
