// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/prompts.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/number_parse.h"
#include "core/setting_ranges.h"
#include "core/settings.h"
#include "core/station.h"
#include "dds/dds_link.h"
#include "ui/main_screen.h"

namespace ddsvfo {

namespace {

constexpr int kPromptColumn = 3;
constexpr int kPromptRow = 22;

// The steps every prompt shares. Asks with `text` on the prompt row, reads
// one line with the cursor shown (beginning with `typed`, the key that
// opened the prompt, if any), and hands the line to `take`, which stores
// the value and returns true, or returns false to reject the line and keep
// the old value. A rejection rings the bell once. Either way the screen is
// cleared (to the blue in force) and the static frame drawn; the main loop's
// next pass draws the values.
template <typename Take>
void run_prompt(MainScreen& screen, std::string_view text, Take take, std::string_view typed = {}) {
  Console& console = screen.console();
  console.move_to(kPromptColumn, kPromptRow);
  console.set_foreground(kYellow);
  console.write_text(text);
  console.cursor_normal();
  const std::string line = console.read_line(typed);
  console.cursor_hidden();

  if (!take(line)) console.write_char('\a');

  console.clear();
  screen.draw_static();
}

// A real entry within `range`; the bounds are extended values, so an entry
// equal to a bound parses to exactly that bound and is accepted.
bool parse_real_within(std::string_view line, const SettingRange& range, Extended& value) {
  return parse_real(line, value) && range.accepts(value);
}

// An integer setting of the link: any integer is taken, and `field` keeps
// the low bits of its two's-complement value (so -1 is a slow-down of
// 65535); the DDS is initialised again.
template <typename Field>
void prompt_link_integer(MainScreen& screen, DdsLink& link, std::string_view text,
                         Field VfoSettings::*field) {
  run_prompt(screen, text, [&link, field](std::string_view line) {
    std::int32_t value;
    if (!parse_integer(line, value)) return false;
    link.store_and_reinitialise(field, static_cast<Field>(value));
    return true;
  });
}

std::string with_letter(std::string_view before, int vfo, std::string_view after) {
  std::string text(before);
  text += static_cast<char>('A' + vfo);
  text += after;
  return text;
}

}  // namespace

void Prompts::frequency(int vfo, char typed) {
  run_prompt(screen_, with_letter("Enter new frequency for VFO ", vfo, " [kHz]: "), [this, vfo](std::string_view line) {
    Extended khz;
    if (!parse_kilohertz(line, khz)) return false;
    // The bound is a whole number of hertz, so the entry's nearest hertz
    // (ties to even) stays within it.
    const Extended hertz = khz * kFrequencyUnit;
    if (!(hertz >= Extended(0) && hertz <= Extended(station_.highest_kept_frequency(vfo)))) return false;
    // Nor one whose output the DDS cannot make (far below zero).
    if (!station_.output_fits(vfo, round_to_word(hertz))) return false;
    station_.settings.frequency[vfo] = round_to_word(hertz);
    return true;
  }, std::string_view(&typed, 1));
}

void Prompts::multiplier(int vfo) {
  run_prompt(screen_, with_letter("Enter new multiplier for VFO ", vfo, ": "), [this, vfo](std::string_view line) {
    Extended x;
    if (!parse_real_within(line, kMultiplierRange, x)) return false;
    station_.settings.multiplier[vfo] = x;
    return true;
  });
}

void Prompts::offset(int vfo) {
  run_prompt(screen_, with_letter("Enter new offset for VFO ", vfo, " [kHz]: "), [this, vfo](std::string_view line) {
    Extended khz;
    if (!parse_real_within(line, kOffsetRange, khz)) return false;
    station_.settings.offset[vfo] = khz * kOffsetRange.unit;
    return true;
  });
}

void Prompts::dds_clock() {
  run_prompt(screen_, "Enter new DDS clock frequency [MHz]: ", [this](std::string_view line) {
    Extended mhz;
    if (!parse_real_within(line, kDdsClockRange, mhz)) return false;
    link_.store_and_reinitialise(&VfoSettings::dds_clock, mhz * kDdsClockRange.unit);
    return true;
  });
}

void Prompts::inversion_mask() {
  // Only the low byte of the integer means anything to the port.
  prompt_link_integer(screen_, link_, "Enter bit inversion mask (decimal or $hex): ", &VfoSettings::inversion_mask);
}

void Prompts::slowdown() {
  prompt_link_integer(screen_, link_, "Enter slow-down value (0..65535, more = slower): ", &VfoSettings::slowdown);
}

}  // namespace ddsvfo
