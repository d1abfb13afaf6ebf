// The ranges of the settings an operator types in, written once: the
// prompts accept an entry only inside its range, and the check of a loaded
// settings file replaces a field outside it. The inversion mask and the
// slow-down have none: their prompts take any integer and keep its low 8 or
// 16 bits, so every value of those fields is valid.
#ifndef DDSVFO_CORE_SETTING_RANGES_H_
#define DDSVFO_CORE_SETTING_RANGES_H_

namespace ddsvfo {

// One setting's inclusive range, in the unit its prompt asks for; the record
// holds the entry times `unit`. The bounds are extended values (0.01 is the
// extended real nearest to it), and each bound times its unit is exact.
struct SettingRange {
  long double low;
  long double high;
  long double unit;  // record units per entry unit: 1000 for Hz per kHz

  // Whether the prompt takes `entry`, a number as typed.
  constexpr bool accepts(long double entry) const { return entry >= low && entry <= high; }
  // Whether `field`, a value of the record, lies in the range.
  // REQUIRES: `field` is a finite number.
  constexpr bool holds(long double field) const {
    return field >= low * unit && field <= high * unit;
  }
};

inline constexpr SettingRange kMultiplierRange{0.01L, 100.0L, 1.0L};
// Entered in kHz, held in Hz.
inline constexpr SettingRange kOffsetRange{-1'000'000.0L, 1'000'000.0L, 1000.0L};
// Entered in MHz, held in Hz.
inline constexpr SettingRange kDdsClockRange{1.0L, 500.0L, 1'000'000.0L};

}  // namespace ddsvfo

#endif  // DDSVFO_CORE_SETTING_RANGES_H_
