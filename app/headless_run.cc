// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/headless_run.h"

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/exit_report.h"
#include "app/settings_report.h"
#include "base/extended.h"
#include "console/console.h"
#include "console/number_format.h"
#include "console/wait_source.h"

namespace ddsvfo {

namespace {

// The report's lines as log lines: the words, then the file and the reason;
// the bell and the indent of a continued line have no place in a log.
class LogOutput final : public ReportOutput {
 public:
  explicit LogOutput(const EventLog& log) : log_(log) {}
  void say(std::string_view text, const Status& why, bool) override {
    std::string line(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    if (!why.ok()) line += " " + why.message();
    log_.line(line);
  }

 private:
  const EventLog& log_;
};

// Hertz as kilohertz with three decimals, as the main screen's table shows
// them: "7074.000", "-0.500".
std::string kilohertz(std::int32_t hertz) {
  const long long magnitude = std::llabs(static_cast<long long>(hertz));
  std::string decimals = std::to_string(magnitude % 1000);
  decimals.insert(0, 3 - decimals.size(), '0');
  return (hertz < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." + decimals;
}

// Hertz, 0 or more, as megahertz with six decimals, as row 17 shows them:
// "7.074000".
std::string megahertz(long long hertz) {
  std::string micro = std::to_string(hertz % 1'000'000);
  micro.insert(0, 6 - micro.size(), '0');
  return std::to_string(hertz / 1'000'000) + "." + micro;
}

}  // namespace

// Before each wait the main loop has made its pass: what it left is what
// the log and the service manager are to hear about. A source of the wait
// with no descriptor of its own.
class HeadlessRun::Watch final : public WaitSource {
 public:
  explicit Watch(HeadlessRun& run) : run_(run) {}
  void add_watches(std::vector<pollfd>&) override { run_.look_for_changes(); }
  void handle_ready(std::span<const pollfd>) override {}

 private:
  HeadlessRun& run_;
};

HeadlessRun::HeadlessRun(Console& console, PortBackend* port, NetControl& network,
                         const std::string& settings_path, const Chip& chip, const EventLog& log,
                         ServiceNotifier& notifier)
    : console_(console),
      run_(console, port, settings_path, chip),
      network_(network),
      log_(log),
      notifier_(notifier),
      watch_(std::make_unique<Watch>(*this)) {
  console_.set_exit_report([this] { return exit_report(); });
  network_.attach(console_, run_.station, run_.loop);
  network_.set_event_sink([this](const std::string& line) { log_.line(line); });
}

HeadlessRun::~HeadlessRun() {
  console_.remove_wait_source(watch_.get());
  network_.stop();
}

std::string HeadlessRun::exit_report() {
  return port_exit_report(run_.port);
}

std::string HeadlessRun::vfo_text() const {
  const VfoSettings& s = run_.station.settings;
  std::string text = std::string("VFO ") + static_cast<char>('A' + s.selected_vfo) + " = " +
                     kilohertz(s.frequency[s.selected_vfo]) + " kHz";
  if (s.external_select) text += ", selected by the pins";
  if (run_.station.transmit.split && run_.station.transmit.ptt) {
    const int tx = run_.station.transmit.tx_vfo;
    text += std::string(", TX on VFO ") + static_cast<char>('A' + tx) + " = " +
            kilohertz(s.frequency[tx]) + " kHz";
  }
  return text;
}

std::string HeadlessRun::port_text() const {
  const std::string chip =
      run_.station.chip_label.empty() ? std::string() : std::string(run_.station.chip_label) + ": ";
  return "port: " + chip + run_.port.describe();
}

std::string HeadlessRun::output_text() const {
  const std::string name(run_.station.chip_label.empty() ? "DDS" : run_.station.chip_label);
  const SelectedOutput output = run_.station.selected_output();
  if (!output.fits) {
    return name + " output " + format_fixed(output.output / Extended(1'000'000), 0, 6) +
           " MHz is " + (output.output.signbit() ? "below -" : "above ") +
           format_fixed(run_.station.output_ceiling() / Extended(1'000'000), 0, 6) +
           " MHz: DDS stopped";
  }
  const Extended made =
      Extended(output.word) * run_.station.settings.dds_clock / run_.station.full_scale();
  const std::int32_t hertz = round_to_word(made);  // |made| < dds_clock / 2
  return name + " output " + megahertz(std::llabs(static_cast<long long>(hertz))) + " MHz" +
         (output.word < 0 ? " (negative word)" : "");
}

void HeadlessRun::notify(const std::string& state) {
  if (const Status status = notifier_.notify(state); !status.ok()) log_.line(status.message());
}

void HeadlessRun::look_for_changes() {
  const std::string port_line = port_text();
  if (port_line != port_line_) {
    log_.line(port_line);
    port_line_ = port_line;
  }
  // The chip stopping, and making an output again, as row 17 says them;
  // a retune that keeps it running is the VFO's line below.
  const std::string output_line = output_text();
  const bool stopped = !run_.station.selected_output().fits;
  if (stopped != stopped_) {
    log_.line(stopped ? output_line : output_line + ": DDS running again");
    stopped_ = stopped;
  }
  const std::string vfo_line = vfo_text();
  if (vfo_line != vfo_line_) {
    log_.line(vfo_line);
    vfo_line_ = vfo_line;
  }
  const std::string status = vfo_line + ", " + network_.status_text();
  if (!ready_) {
    // The first wait: the server has listened since the start, and the
    // first pass has loaded the DDS.
    ready_ = true;
    status_ = status;
    notify("READY=1\nSTATUS=" + status);
  } else if (status != status_) {
    status_ = status;
    notify("STATUS=" + status);
  }
}

void HeadlessRun::finish(int signal_number) {
  log_.line(std::string(signal_number == SIGHUP ? "SIGHUP" : "SIGTERM") +
            ": saving the settings and stopping");
  notify("STOPPING=1");
  run_.loop.end_transmission();
  network_.stop();
  console_.remove_wait_source(watch_.get());
  const Status saved = run_.settings_file.save(run_.station.settings);
  LogOutput out(log_);
  report_settings_save(saved, run_.settings_file.path(), out);
  run_.port.flush();
  log_.line("73 de Kaspo");
  if (!saved.ok()) console_.exit("", 1);
  if (signal_number != 0) console_.end_by_signal(signal_number);
  console_.exit("", 0);
}

void HeadlessRun::run() {
  console_.set_termination([this](int signal_number) { finish(signal_number); });
  LogOutput out(log_);
  report_settings_load(run_.settings_file.load(run_.station), run_.settings_file.path(), out);
  run_.link.initialise();
  port_line_ = port_text();
  log_.line(port_line_);
  if (!run_.link.port_problem().empty()) log_.line(run_.link.port_problem());
  const std::string listening = network_.status_text();
  log_.line(listening.substr(0, listening.rfind(',')));  // the address without the clients
  console_.add_wait_source(watch_.get());
  finish(run_.loop.run());
}

}  // namespace ddsvfo
