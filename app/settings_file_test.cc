// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_test_support.h"

namespace ddsvfo {
namespace {

// The lines of the DOS program, each failure followed by the file and the
// reason.
std::string after(const char* words, const std::string& reason) {
  return std::string(words) + " SETTINGS.VFO: " + reason;
}
std::string not_read(const std::string& reason) {
  return after("Unable to read SETTINGS.VFO!", reason);
}
std::string not_created(const std::string& reason) {
  return after("Error! Unable to create file SETTINGS.VFO!", reason);
}
std::string not_written(const std::string& reason) {
  return after("Error! Unable to write to file SETTINGS.VFO!", reason);
}
// Nothing is to be written to the file in this run.
std::string not_saving(const std::string& reason) {
  return after("Changes will not be saved!", reason);
}
const std::string kNotFound = after("Cannot find SETTINGS.VFO!", "No such file or directory");
const char kDefaults[] = "Default settings installed!";
const char kCheck[] = "Please check all settings!";
const char kNotSaved[] = "       The settings are not saved!";
const char kSaved[] = "All settings are now saved in file SETTINGS.VFO.";
const char kKept[] = "SETTINGS.VFO was kept as SETTINGS.VFO.invalid.";
const char kDenied[] = "Permission denied";
const char kIoError[] = "Input/output error";
// "No space left on device" runs past the row, and its last word begins the next.
const char kNoSpaceRow[] =
    "Error! Unable to write to file SETTINGS.VFO! SETTINGS.VFO: No space left on";

using Lines = std::vector<std::string>;

Bytes with_extra_byte(Bytes bytes) {
  bytes.push_back(0xEE);
  return bytes;
}

Bytes first(std::size_t n, const Bytes& bytes) { return Bytes(bytes.begin(), bytes.begin() + n); }

using SettingsFileTest = SettingsReportTest;

TEST_F(SettingsFileTest, StartUpFollowsTheFailureTable) {
  const Bytes sample = bytes_of(sample_record());
  const Bytes short_file = first(111, sample);
  const std::vector<std::string> only_the_file = {kSettingsFileName};
  const std::vector<std::string> kept_aside = {kSettingsFileName, "SETTINGS.VFO.invalid"};
  struct Case {
    const char* situation;
    std::optional<Bytes> file;  // before the start; nothing: no file
    mode_t mode;
    std::optional<FileStep> fault;
    Lines lines;
    long bells;
    Bytes settings_used;
    std::optional<Bytes> file_afterwards;
    bool pause;
    std::vector<std::string> names;  // in the directory afterwards
  } const kCases[] = {
      {"present, exactly 112 bytes", sample, 0644, {}, {}, 0, sample, sample, false,
       only_the_file},
      {"present, 113 bytes", with_extra_byte(sample), 0644, {}, {}, 0, sample,
       with_extra_byte(sample), false, only_the_file},
      {"missing, directory writable", {}, 0, {},
       {kNotFound, kDefaults, kSaved, kCheck}, 1, kDefaultBytes, kDefaultBytes, true,
       only_the_file},
      {"missing, directory not writable", {}, 0, FileStep::kCreate,
       {kNotFound, kDefaults, not_created(kDenied), kNotSaved, kCheck}, 2, kDefaultBytes, {},
       true, {}},
      {"missing, disk full", {}, 0, FileStep::kShortWrite,
       {kNotFound, kDefaults, not_written(kIoError), kNotSaved, kCheck}, 2, kDefaultBytes, {},
       true, {}},
      {"missing, disk full before the first byte", {}, 0, FileStep::kDiskFull,
       {kNotFound, kDefaults, kNoSpaceRow, "device", kNotSaved, kCheck}, 2, kDefaultBytes, {},
       true, {}},
      {"read-only file", sample, 0444, {}, {}, 0, sample, sample, false, only_the_file},
      // A short file is kept aside before the defaults take its place.
      {"111 bytes", short_file, 0644, {},
       {not_read("111 of 112 bytes"), kKept, kDefaults, kSaved, kCheck}, 1, kDefaultBytes,
       kDefaultBytes, true, kept_aside},
      {"empty", Bytes{}, 0644, {},
       {not_read("0 of 112 bytes"), kKept, kDefaults, kSaved, kCheck}, 1, kDefaultBytes,
       kDefaultBytes, true, kept_aside},
      // Where the defaults cannot take its place, it stays where it was.
      {"111 bytes, disk full", short_file, 0644, FileStep::kShortWrite,
       {not_read("111 of 112 bytes"), kDefaults, not_written(kIoError), kNotSaved, kCheck}, 2,
       kDefaultBytes, short_file, true, only_the_file},
      // The writability check is played, as root may write any file.
      {"111 bytes, read-only", short_file, 0444, FileStep::kWritableCheck,
       {not_read("111 of 112 bytes"), kDefaults, not_created(kDenied), kNotSaved, kCheck}, 2,
       kDefaultBytes, short_file, true, only_the_file},
      // A file that could not be read is never written over: the defaults
      // live in memory only.
      {"unreadable file", sample, 0644, FileStep::kOpenForReading,
       {not_read(kDenied), kDefaults,
        not_saving("unreadable (Permission denied)"), kCheck},
       2, kDefaultBytes, sample, true, only_the_file},
      {"read error", sample, 0644, FileStep::kRead,
       {not_read(kIoError), kDefaults,
        not_saving("unreadable (Input/output error)"), kCheck},
       2, kDefaultBytes, sample, true, only_the_file},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    ScratchDirectory fresh;
    front.attach(&console);
    FaultyFileSystem faulty;
    SettingsFile file(faulty);
    if (c.fault) faulty.fail(*c.fault);
    if (c.file) put_file(kSettingsFileName, *c.file, c.mode);
    settings = VfoSettings{};
    defaults_installed = false;

    load_and_report_settings(front, file, station);

    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(bells(), c.bells);
    EXPECT_EQ(bytes_of(settings), c.settings_used);
    EXPECT_EQ(file_bytes(kSettingsFileName), c.file_afterwards);
    EXPECT_EQ(defaults_installed, c.pause);
    EXPECT_EQ(names_in(), c.names);
    if (c.file) {
      EXPECT_EQ(file_mode(kSettingsFileName), c.mode);
    }
  }
}

// A longer file whose first 112 bytes are no record of this program (a text,
// say) would be cut to the record by the save: it is kept aside at start-up,
// and the record as repaired takes its place. A longer file that holds a
// valid record loads silently, as ever (see the table above).
TEST_F(SettingsFileTest, LongFileWithValuesOutOfRangeIsKeptAside) {
  std::string text;
  while (text.size() < 7492) text += "Thursday: 7.050 net, bring the new antenna. ";
  text.resize(7492);
  const Bytes notes(text.begin(), text.end());
  put_file(kSettingsFileName, notes, 0600);

  load_and_report_settings(front, settings_file, station);

  EXPECT_EQ(lines(), (Lines{"Invalid settings in SETTINGS.VFO replaced by defaults!", kKept,
                            kSaved, kCheck}));
  EXPECT_EQ(file_bytes("SETTINGS.VFO.invalid"), notes);
  EXPECT_EQ(file_mode("SETTINGS.VFO.invalid"), 0600u);
  EXPECT_EQ(file_bytes(kSettingsFileName), bytes_of(settings));
  EXPECT_TRUE(defaults_installed);
  // Written once, kept once: the exit save replaces the record alone.
  front.clear();
  EXPECT_TRUE(save_and_report_settings(front, settings_file, settings));
  EXPECT_EQ(file_bytes("SETTINGS.VFO.invalid"), notes);
  EXPECT_EQ(names_in(), (std::vector<std::string>{kSettingsFileName, "SETTINGS.VFO.invalid"}));
}

TEST_F(SettingsFileTest, FirstStartInAnEmptyDirectoryLeavesTheDefaultBytes) {
  load_and_report_settings(front, settings_file, station);
  EXPECT_EQ(lines(), (Lines{kNotFound, kDefaults, kSaved, kCheck}));
  EXPECT_EQ(file_bytes(kSettingsFileName), kDefaultBytes);
  // The bell rings once, with the check line.
  EXPECT_EQ(bells(), 1);
}

TEST_F(SettingsFileTest, MessagesUseTheColoursInForce) {
  front.set_foreground(kYellow);
  front.set_background(kRed);
  load_and_report_settings(front, settings_file, station);
  for (int row = 1; row <= 4; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(front.screen().cell(1, row).fg, kYellow);
    EXPECT_EQ(front.screen().cell(1, row).bg, kRed);
  }
}

TEST_F(SettingsFileTest, SavedRecordLoadsBackByteForByteWithUnusualReals) {
  VfoSettings record = sample_record();
  // Extremes of the ranges, a value with every significand bit in use, a
  // negative zero and the smallest denormal.
  record.multiplier[0] = Extended::decimal("0.01");
  record.multiplier[1] = Extended(100);
  record.multiplier[2] = Extended(1) / Extended(3);
  record.offset[0] = Extended(-1'000'000'000);
  record.offset[1] = Extended(1'000'000'000);
  record.offset[2] = Extended::decimal("-0.0");
  record.offset[3] = Extended::from_bits({1, 0});  // the smallest denormal
  record.dds_clock = Extended::decimal("123456789.123456789");
  record.frequency[0] = INT32_MIN;
  record.slowdown = 0xFFFF;
  const Bytes image = bytes_of(record);
  settings = record;

  save_and_report_settings(front, settings_file, settings);
  EXPECT_EQ(lines(), Lines{kSaved});
  EXPECT_EQ(file_bytes(kSettingsFileName), image);

  settings = VfoSettings{};
  load_and_report_settings(front, settings_file, station);
  EXPECT_EQ(bytes_of(settings), image);
  EXPECT_FALSE(defaults_installed);
  EXPECT_EQ(lines(), Lines{kSaved});  // nothing more
  EXPECT_EQ(bells(), 0);
}

TEST_F(SettingsFileTest, ExitSaveShortensALongFileTo112Bytes) {
  const Bytes sample = bytes_of(sample_record());
  Bytes long_file = sample;
  long_file.insert(long_file.end(), 400, 0x55);
  put_file(kSettingsFileName, long_file);
  load_and_report_settings(front, settings_file, station);
  save_and_report_settings(front, settings_file, settings);
  EXPECT_EQ(file_bytes(kSettingsFileName), sample);
}

TEST_F(SettingsFileTest, ExternalSelectIsTrueForAnyNonZeroByteAndSavedAsOne) {
  Bytes file = kDefaultBytes;
  file[111] = 0x80;
  put_file(kSettingsFileName, file);
  load_and_report_settings(front, settings_file, station);
  EXPECT_TRUE(settings.external_select);
  EXPECT_EQ(lines(), Lines{});
  save_and_report_settings(front, settings_file, settings);
  Bytes expected = kDefaultBytes;
  expected[111] = 0x01;
  EXPECT_EQ(file_bytes(kSettingsFileName), expected);
}

// Runs `body` as a user whom permission bits refuse: as this user, or, when
// the tests run as root, in a child process that has become nobody (65534).
void as_plain_user(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return;
  }
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The kernel's own refusals. A file that cannot be read (here: write-only,
// mode 0200) is neither replaced at start-up nor at the end, and the run
// keeps the defaults in memory; a read-only file is read, and only its
// save refused.
TEST_F(SettingsFileTest, RealPermissionsAreRespected) {
  const Bytes sample = bytes_of(sample_record());
  as_plain_user([&] {
    ScratchDirectory unreadable;
    put_file(kSettingsFileName, sample, 0200);
    front.clear();
    load_and_report_settings(front, settings_file, station);
    EXPECT_EQ(lines(), (Lines{not_read(kDenied), kDefaults,
                              not_saving("unreadable (Permission denied)"),
                              kCheck}));
    EXPECT_EQ(bytes_of(settings), kDefaultBytes);
    EXPECT_TRUE(defaults_installed);
    front.clear();
    EXPECT_FALSE(save_and_report_settings(front, settings_file, settings));
    EXPECT_EQ(lines(),
              (Lines{"Error! Unable to write to file SETTINGS.VFO! SETTINGS.VFO: unreadable",
                     "(Permission denied)", kNotSaved}));
    ASSERT_EQ(::chmod(kSettingsFileName, 0600), 0);
    EXPECT_EQ(file_bytes(kSettingsFileName), sample);
    EXPECT_EQ(names_in(), std::vector<std::string>{kSettingsFileName});
  });
  as_plain_user([&] {
    ScratchDirectory read_only;
    put_file(kSettingsFileName, sample, 0444);
    front.clear();
    load_and_report_settings(front, settings_file, station);
    EXPECT_EQ(bytes_of(settings), sample);
    EXPECT_EQ(lines(), Lines{});
    EXPECT_FALSE(save_and_report_settings(front, settings_file, settings));
    EXPECT_EQ(lines(), (Lines{not_created(kDenied), kNotSaved}));
    EXPECT_EQ(file_bytes(kSettingsFileName), sample);
  });
  as_plain_user([&] {
    ScratchDirectory locked;
    ASSERT_EQ(::chmod(".", 0555), 0);
    front.clear();
    load_and_report_settings(front, settings_file, station);
    EXPECT_EQ(lines(), (Lines{kNotFound, kDefaults, not_created(kDenied), kNotSaved, kCheck}));
    EXPECT_EQ(names_in(), std::vector<std::string>{});
  });
  // A writable file in a protected directory is saved in place.
  as_plain_user([&] {
    ScratchDirectory locked_with_file;
    put_file(kSettingsFileName, sample, 0644);
    ASSERT_EQ(::chmod(".", 0555), 0);
    front.clear();
    load_and_report_settings(front, settings_file, station);
    settings = default_settings();
    EXPECT_TRUE(save_and_report_settings(front, settings_file, settings));
    EXPECT_EQ(lines(), Lines{kSaved});
    EXPECT_EQ(file_bytes(kSettingsFileName), kDefaultBytes);
  });
}

// The kernel's own refusals of a user who may write the file but neither
// make a new one beside it (a directory of root's, mode 0555) nor rename
// over it (a sticky directory, the file another user's). Only root can set
// the scene and then save as a plain user.
TEST_F(SettingsFileTest, AnotherUsersDirectoryGetsTheFileSavedInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to save as another user";
  constexpr uid_t kSaver = 65534;
  constexpr uid_t kOwner = 65533;
  struct Case {
    const char* situation;
    mode_t directory_mode;
    uid_t file_owner;
  } const kCases[] = {
      {"protected directory", 0555, 0},
      {"sticky directory, another user's file", 01777, kOwner},
  };
  ASSERT_EQ(::chmod(".", 0755), 0);  // the saver must reach the directories
  const Bytes old_file = bytes_of(sample_record());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    const std::string directory = std::string("dir-") + std::to_string(c.directory_mode);
    ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0);
    const std::string file = directory + "/" + kSettingsFileName;
    put_file(file, old_file, 0666);
    ASSERT_EQ(::chown(file.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(directory.c_str(), c.directory_mode), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(kSaver) != 0 || ::setuid(kSaver) != 0 || ::chdir(directory.c_str()) != 0) {
        ::_exit(2);
      }
      front.clear();
      settings = default_settings();
      save_and_report_settings(front, settings_file, settings);
      ::_exit(lines() == Lines{kSaved} ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(file_bytes(file), kDefaultBytes);
    EXPECT_EQ(names_in(directory), std::vector<std::string>{kSettingsFileName});
  }
}

TEST_F(SettingsFileTest, FailedSaveAtEachStepLeavesTheOldFile) {
  struct Case {
    const char* situation;
    std::vector<FileStep> faults;
    Lines lines;
  } const kCases[] = {
      {"read-only file", {FileStep::kWritableCheck}, {not_created(kDenied), kNotSaved}},
      {"no new file, file not openable for writing",
       {FileStep::kCreate, FileStep::kOpenForWriting}, {not_created(kDenied), kNotSaved}},
      {"rename refused, file not openable for writing",
       {FileStep::kRenameRefused, FileStep::kOpenForWriting}, {not_created(kDenied), kNotSaved}},
      {"write", {FileStep::kWrite}, {not_written(kIoError), kNotSaved}},
      {"short write", {FileStep::kShortWrite}, {not_written(kIoError), kNotSaved}},
      {"flush", {FileStep::kFileSync}, {not_written(kIoError), kNotSaved}},
      {"rename", {FileStep::kRename}, {not_written(kIoError), kNotSaved}},
  };
  const Bytes old_file = bytes_of(sample_record());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    ScratchDirectory fresh;
    front.attach(&console);
    FaultyFileSystem faulty;
    SettingsFile file(faulty);
    for (FileStep fault : c.faults) faulty.fail(fault);
    put_file(kSettingsFileName, old_file, 0640);
    settings = default_settings();

    save_and_report_settings(front, file, settings);

    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(bells(), 1);
    EXPECT_EQ(file_bytes(kSettingsFileName), old_file);
    EXPECT_EQ(file_mode(kSettingsFileName), 0640u);
    EXPECT_EQ(names_in(), std::vector<std::string>{kSettingsFileName});
  }
}

// Where no new file can be made beside the file, or the directory refuses
// the rename over it, a file that may be written is rewritten in place; the
// lines then tell what failed there.
TEST_F(SettingsFileTest, SaveRewritesInPlaceWhereNoNewFileCanTakeTheName) {
  const Bytes old_file = bytes_of(sample_record());
  const Bytes fresh_file = kDefaultBytes;
  Bytes half_written(fresh_file.begin(), fresh_file.begin() + 56);
  half_written.insert(half_written.end(), old_file.begin() + 56, old_file.end());
  Bytes long_file = old_file;
  long_file.insert(long_file.end(), 300, 0x55);
  struct Case {
    const char* situation;
    std::vector<FileStep> faults;
    Bytes before;
    Lines lines;
    Bytes after;
  } const kCases[] = {
      {"protected directory", {FileStep::kCreate}, old_file, {kSaved}, fresh_file},
      {"no inodes left", {FileStep::kCreateNoInodes}, old_file, {kSaved}, fresh_file},
      {"rename refused", {FileStep::kRenameRefused}, old_file, {kSaved}, fresh_file},
      {"a longer file", {FileStep::kCreate}, long_file, {kSaved}, fresh_file},
      // The disk's blocks are all taken; the file's own still take the record.
      {"disk full", {FileStep::kDiskFull}, old_file, {kSaved}, fresh_file},
      {"quota full", {FileStep::kQuotaFull}, old_file, {kSaved}, fresh_file},
      {"disk full, a shorter file", {FileStep::kDiskFull}, first(100, old_file),
       // 80 characters: the row is full, and the line break leaves one blank.
       {not_written("took 100 of 112 bytes"), "", kNotSaved}, first(100, fresh_file)},
      {"disk full in place", {FileStep::kCreate, FileStep::kShortWrite}, old_file,
       {not_written("took 56 of 112 bytes"), kNotSaved}, half_written},
      {"flush fails in place", {FileStep::kCreate, FileStep::kFileSync}, old_file,
       {not_written(kIoError), kNotSaved}, fresh_file},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    ScratchDirectory fresh;
    front.attach(&console);
    FaultyFileSystem faulty;
    SettingsFile file(faulty);
    for (FileStep fault : c.faults) faulty.fail(fault);
    put_file(kSettingsFileName, c.before, 0640);
    settings = default_settings();

    save_and_report_settings(front, file, settings);

    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(file_bytes(kSettingsFileName), c.after);
    EXPECT_EQ(file_mode(kSettingsFileName), 0640u);
    EXPECT_EQ(names_in(), std::vector<std::string>{kSettingsFileName});
  }
}

// The new file already holds the name when the directory is flushed; should
// the power fail before that flush completes, the name holds the old file.
TEST_F(SettingsFileTest, FailedDirectoryFlushStillCountsAsSaved) {
  faulty.fail(FileStep::kDirectorySync);
  put_file(kSettingsFileName, kDefaultBytes);
  settings = sample_record();
  save_and_report_settings(front, settings_file, settings);
  EXPECT_EQ(lines(), Lines{kSaved});
  EXPECT_EQ(file_bytes(kSettingsFileName), bytes_of(sample_record()));
  EXPECT_EQ(names_in(), std::vector<std::string>{kSettingsFileName});
}

TEST_F(SettingsFileTest, SaveKeepsThePermissionBitsOfTheOldFile) {
  const mode_t old_umask = ::umask(077);
  put_file(kSettingsFileName, kDefaultBytes, 0604);
  settings = sample_record();
  save_and_report_settings(front, settings_file, settings);
  ::umask(old_umask);
  EXPECT_EQ(file_mode(kSettingsFileName), 0604u);
  EXPECT_EQ(file_bytes(kSettingsFileName), bytes_of(sample_record()));
}

TEST_F(SettingsFileTest, NewFileGetsTheUsualModeLessTheUmask) {
  const mode_t old_umask = ::umask(027);
  settings = sample_record();
  save_and_report_settings(front, settings_file, settings);
  ::umask(old_umask);
  EXPECT_EQ(file_mode(kSettingsFileName), 0640u);
}

TEST_F(SettingsFileTest, SaveThroughALinkReplacesTheFileItPointsTo) {
  ASSERT_EQ(::mkdir("real", 0755), 0);
  put_file("real/vfo.bin", kDefaultBytes, 0600);
  ASSERT_EQ(::symlink("real/vfo.bin", "middle"), 0);
  ASSERT_EQ(::symlink("middle", kSettingsFileName), 0);

  load_and_report_settings(front, settings_file, station);
  EXPECT_EQ(bytes_of(settings), kDefaultBytes);
  settings = sample_record();
  save_and_report_settings(front, settings_file, settings);

  EXPECT_EQ(lines(), Lines{kSaved});
  EXPECT_EQ(file_bytes("real/vfo.bin"), bytes_of(sample_record()));
  EXPECT_EQ(file_mode("real/vfo.bin"), 0600u);
  struct stat info {};
  ASSERT_EQ(::lstat(kSettingsFileName, &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(names_in(), (std::vector<std::string>{kSettingsFileName, "middle", "real"}));
  EXPECT_EQ(names_in("real"), std::vector<std::string>{"vfo.bin"});
}

TEST_F(SettingsFileTest, DanglingLinkGetsItsFileCreated) {
  ASSERT_EQ(::mkdir("real", 0755), 0);
  ASSERT_EQ(::symlink("real/vfo.bin", kSettingsFileName), 0);
  load_and_report_settings(front, settings_file, station);
  EXPECT_EQ(lines(), (Lines{kNotFound, kDefaults, kSaved, kCheck}));
  EXPECT_EQ(file_bytes("real/vfo.bin"), kDefaultBytes);
  struct stat info {};
  ASSERT_EQ(::lstat(kSettingsFileName, &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

TEST_F(SettingsFileTest, LinkLoopIsUnreadableAndLeftAsItIs) {
  ASSERT_EQ(::symlink(kSettingsFileName, kSettingsFileName), 0);
  load_and_report_settings(front, settings_file, station);
  EXPECT_EQ(lines(), (Lines{not_read("Too many levels of symbolic links"), kDefaults,
                            "Changes will not be saved! SETTINGS.VFO: unreadable (Too many "
                            "levels of symbolic",
                            "links)", kCheck}));
  EXPECT_FALSE(save_and_report_settings(front, settings_file, settings));
}

TEST_F(SettingsFileTest, DirectoryInTheWayIsNeitherReadNorReplaced) {
  ASSERT_EQ(::mkdir(kSettingsFileName, 0755), 0);
  load_and_report_settings(front, settings_file, station);
  EXPECT_EQ(lines(), (Lines{not_read("not a regular file"), kDefaults,
                            not_saving("unreadable (not a regular file)"), kCheck}));
  EXPECT_EQ(bytes_of(settings), kDefaultBytes);
  struct stat info {};
  ASSERT_EQ(::lstat(kSettingsFileName, &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// A FIFO (with a writer that never writes, or none at all) or a device in
// the file's place is refused at once as unreadable, never waited on, and
// left as it is. Should the load block, the watchdog feeds the FIFO a whole
// record, which the load then takes: the lines show it.
TEST_F(SettingsFileTest, FifoOrDeviceIsUnreadableAndNeverWaitedOn) {
  struct Case {
    const char* situation;
    const char* device;  // a link to it; nothing: a FIFO
    bool writer;
  } const kCases[] = {
      {"FIFO without a writer", nullptr, false},
      {"FIFO with a writer that never closes", nullptr, true},
      {"link to /dev/zero", "/dev/zero", false},
      {"link to /dev/null", "/dev/null", false},
  };
  const Bytes sample = bytes_of(sample_record());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.situation);
    ScratchDirectory fresh;
    front.attach(&console);
    settings = VfoSettings{};
    defaults_installed = false;
    int writer = -1;
    if (c.device != nullptr) {
      ASSERT_EQ(::symlink(c.device, kSettingsFileName), 0);
    } else {
      ASSERT_EQ(::mkfifo(kSettingsFileName, 0644), 0);
      // Read and write: a FIFO opened so never waits for the other end.
      if (c.writer) writer = ::open(kSettingsFileName, O_RDWR | O_NONBLOCK);
    }

    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
    bool blocked = false;
    std::thread watchdog([&] {
      std::unique_lock<std::mutex> lock(mutex);
      if (done_changed.wait_for(lock, std::chrono::seconds(5), [&] { return done; })) return;
      blocked = true;
      const int fd = ::open(kSettingsFileName, O_RDWR | O_NONBLOCK);
      if (fd >= 0) {
        (void)!::write(fd, sample.data(), sample.size());
        ::close(fd);
      }
    });
    load_and_report_settings(front, settings_file, station);
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    done_changed.notify_one();
    watchdog.join();
    if (writer >= 0) ::close(writer);

    EXPECT_FALSE(blocked);
    const std::string name = c.device != nullptr ? c.device : kSettingsFileName;
    EXPECT_EQ(lines(), (Lines{"Unable to read SETTINGS.VFO! " + name + ": not a regular file",
                              kDefaults,
                              not_saving("unreadable (not a regular file)"),
                              kCheck}));
    EXPECT_EQ(bytes_of(settings), kDefaultBytes);
    EXPECT_TRUE(defaults_installed);
    struct stat info {};
    ASSERT_EQ(::lstat(kSettingsFileName, &info), 0);
    EXPECT_EQ(c.device != nullptr ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode), true);
  }
}

}  // namespace
}  // namespace ddsvfo
