// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the settings file as the operator sees it share: the
// store's fixture (a scratch directory, the record cleared, a file system
// that fails on request) with an in-memory console in white on blue for the
// lines the reports write.
#ifndef DDSVFO_APP_SETTINGS_TEST_SUPPORT_H_
#define DDSVFO_APP_SETTINGS_TEST_SUPPORT_H_

#include <string>
#include <vector>

#include "app/settings_report.h"
#include "console/console.h"
#include "console/memory_console.h"
#include "store/store_test_support.h"

namespace ddsvfo {

class SettingsReportTest : public StoreTest {
 protected:
  SettingsReportTest() {
    front.set_background(kBlue);
    front.set_foreground(kWhite);
    front.clear();
  }

  // The screen's rows from the top, blanks at the end cut off, up to the
  // last row that is not blank.
  std::vector<std::string> lines() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row) {
      rows.push_back(front.screen().trimmed_row_text(row));
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
  long bells() const { return front.screen().bells(); }

  MemoryConsole console;
  Console front{&console};  // the console services over it
  // SETTINGS.VFO in the current directory, through `faulty`, which fails
  // nothing until a test tells it to.
  SettingsFile settings_file{faulty};
};

}  // namespace ddsvfo

#endif  // DDSVFO_APP_SETTINGS_TEST_SUPPORT_H_
