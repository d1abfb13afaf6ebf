// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_report.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/console.h"

namespace ddsvfo {

namespace {

// On the console: the pieces at the cursor in the colours in force, then
// what went wrong (its file and reason, broken between words where it runs
// past the row), the bell if asked (before the line end, so that it belongs
// to this line), then the line break.
class ConsoleOutput final : public ReportOutput {
 public:
  explicit ConsoleOutput(Console& console) : console_(console) {}
  void say(std::string_view text, const Status& why, bool bell) override {
    console_.write_text(text);
    // The leading space parts the reason from the text before it; an OK status adds neither.
    if (!why.ok()) console_.write_words(" " + why.message());
    if (bell) console_.write_char('\a');
    console_.new_line();
  }

 private:
  Console& console_;
};

// One message line of pieces.
void say(ReportOutput& out, std::initializer_list<std::string_view> pieces,
         const Status& why = Status::OK(), bool bell = false) {
  // The pieces are joined first, so the output gets one call and thus one line per message; the
  // views need to stay valid only during this call.
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  out.say(text, why, bell);
}

void say_check(ReportOutput& out) { say(out, {"Please check all settings!"}, Status::OK(), true); }

void say_not_saving(ReportOutput& out, const Status& why) {
  say(out, {"Changes will not be saved!"}, why, true);
}

}  // namespace

// A successful read can still report replaced values, a reason for not saving, or both. With
// neither, it writes nothing.
void report_settings_load(const SettingsLoad& load, const std::string& file, ReportOutput& out) {
  if (load.read.ok()) {
    if (load.values_replaced) {
      say(out, {"Invalid settings in ", file, " replaced by defaults!"});
      // The save is reported here only when a copy was kept; with `kept_as` empty, the replacement
      // line is followed by no save result.
      if (!load.kept_as.empty()) {
        say(out, {file, " was kept as ", load.kept_as, "."});
        report_settings_save(load.saved, file, out);
      }
    }
    // Tested apart from `values_replaced`, so a good read of valid settings can still give this
    // line.
    if (!load.not_saving.ok()) say_not_saving(out, load.not_saving);
    // Comes last, after the lines that say what to check.
    if (load.values_replaced) say_check(out);
    return;
  }
  if (load.read.is_not_found()) {
    say(out, {"Cannot find ", file, "!"}, load.read);
  } else {
    say(out, {"Unable to read ", file, "!"}, load.read);
  }
  if (!load.kept_as.empty()) say(out, {file, " was kept as ", load.kept_as, "."});
  say(out, {"Default settings installed!"});
  // `load.saved` is reported only when `not_saving` is OK; otherwise the reason for not saving
  // takes its place.
  if (load.not_saving.ok()) {
    report_settings_save(load.saved, file, out);
  } else {
    say_not_saving(out, load.not_saving);
  }
  say_check(out);
}

// Success gives one line without a bell; failure gives two, the reason on the first and the bell
// on the second.
void report_settings_save(const Status& saved, const std::string& file, ReportOutput& out) {
  if (saved.ok()) {
    say(out, {"All settings are now saved in file ", file, "."});
    return;
  }
  if (saved.is_not_created()) {
    say(out, {"Error! Unable to create file ", file, "!"}, saved);
  } else {
    say(out, {"Error! Unable to write to file ", file, "!"}, saved);
  }
  // The seven blanks match the width of "Error! ", so this text starts under "Unable". The status
  // passed is OK because the line above already gave the reason.
  say(out, {"       The settings are not saved!"}, Status::OK(), true);
}

void report_settings_load(Console& console, const SettingsLoad& load, const std::string& file) {
  // `out` only refers to `console`, which must outlive it; here both last through the call.
  ConsoleOutput out(console);
  report_settings_load(load, file, out);
}

void report_settings_save(Console& console, const Status& saved, const std::string& file) {
  ConsoleOutput out(console);
  report_settings_save(saved, file, out);
}

void load_and_report_settings(Console& console, SettingsFile& file, Station& station) {
  report_settings_load(console, file.load(station), file.path());
}

bool save_and_report_settings(Console& console, SettingsFile& file, const VfoSettings& settings) {
  // Kept in a variable because both the report and the return value need this one save's outcome.
  const Status saved = file.save(settings);
  report_settings_save(console, saved, file.path());
  return saved.ok();
}

}  // namespace ddsvfo
