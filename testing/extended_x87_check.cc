// SPDX-License-Identifier: GPL-3.0-or-later
// The long differential check of the extended real against the x87 unit,
// and the writer of the golden file. x86-64 only.
//
//   extended_x87_check [--cases=N] [--seed=S] [--ops=NAME,NAME...]
//       N cases of every operation (default 4,000,000), or of the ones
//       named (add, sub, cmp... as in testing/extended_cases.h), over all
//       the processors; prints the mismatches per operation and the first
//       few mismatching cases, and exits 1 if there is any.
//   extended_x87_check --golden=FILE [--seed=S]
//       writes the golden file: a few thousand cases of every operation
//       with the x87's results (see testing/extended_cases.h for the form).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/extended_cases.h"
#include "testing/extended_x87.h"

namespace ddsvfo {
namespace {

// Every operation's cases in chunks of their own seeds, spread over the
// machine's processors.
int check(std::uint64_t cases, std::uint64_t seed, const std::vector<bool>& selected) {
  constexpr std::uint64_t kChunk = 25'000;
  struct Work {
    std::size_t op;
    std::uint64_t chunk, cases;
    DifferentialResult result;
  };
  std::vector<Work> work;
  for (std::size_t i = 0; i < std::size(kAllExtendedOps); ++i) {
    if (!selected[i]) continue;
    for (std::uint64_t done = 0, chunk = 0; done < cases; done += kChunk, ++chunk) {
      work.push_back({i, chunk, std::min(kChunk, cases - done), {}});
    }
  }
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  const unsigned count = std::max(1u, std::thread::hardware_concurrency());
  const auto start = std::chrono::steady_clock::now();
  for (unsigned t = 0; t < count; ++t) {
    threads.emplace_back([&] {
      for (std::size_t w; (w = next++) < work.size();) {
        Work& item = work[w];
        item.result = run_differential(kAllExtendedOps[item.op], item.cases,
                                       seed + 1000 * item.op + item.chunk);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<DifferentialResult> results(std::size(kAllExtendedOps));
  for (const Work& item : work) merge(results[item.op], item.result);

  std::uint64_t total = 0;
  std::printf("%u threads, %.0f s\n%-8s %12s %12s\n", count, seconds, "op", "cases", "mismatches");
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (!selected[i]) continue;
    const DifferentialResult& r = results[i];
    std::printf("%-8s %12llu %12llu\n", op_name(kAllExtendedOps[i]),
                static_cast<unsigned long long>(r.cases),
                static_cast<unsigned long long>(r.mismatches));
    for (const std::string& example : r.examples) std::printf("    %s\n", example.c_str());
    if (kAllExtendedOps[i] == ExtendedOp::kDigits) {
      std::printf("    pseudo-denormals %llu, shown as the x87's value; glibc's printf of the raw "
                  "pattern differs for %llu of them\n",
                  static_cast<unsigned long long>(r.pseudo_denormals),
                  static_cast<unsigned long long>(r.glibc_raw_differs));
    }
    total += r.mismatches;
  }
  std::printf("%s\n", total == 0 ? "no mismatches" : "MISMATCHES");
  return total == 0 ? 0 : 1;
}

// Few enough cases that the file stays about a megabyte.
int cases_in_golden(ExtendedOp op) {
  switch (op) {
    case ExtendedOp::kFromInt: return 500;
    case ExtendedOp::kParse: return 3000;
    case ExtendedOp::kDigits: return 3000;
    default: return 2000;
  }
}

int golden(const char* path, std::uint64_t seed) {
  std::ofstream out(path);
  out << "# The extended real's operations with the results of the x87 unit (and of\n"
         "# glibc's strtold and printf) on x86-64, replayed on every machine by the\n"
         "# tests. Written by scripts/check-extended --golden; form in\n"
         "# testing/extended_cases.h.\n";
  int disagreements = 0;
  for (std::size_t i = 0; i < std::size(kAllExtendedOps); ++i) {
    const ExtendedOp op = kAllExtendedOps[i];
    ExtendedCaseGenerator generator(seed + i, /*short_texts=*/true);
    for (int n = 0; n < cases_in_golden(op); ++n) {
      ExtendedCase c = generator.next(op);
      // An empty text would leave a trailing blank; the unit tests have it.
      while (op == ExtendedOp::kParse && c.text.empty()) c = generator.next(op);
      const std::string x87 = x87_reference(c);
      if (evaluate(c) != x87) ++disagreements;
      out << case_line(c, x87) << '\n';
    }
  }
  if (!out) {
    std::fprintf(stderr, "extended_x87_check: cannot write %s\n", path);
    return 2;
  }
  std::printf("wrote %s; the extended type disagrees with %d of its cases\n", path, disagreements);
  return disagreements == 0 ? 0 : 1;
}

}  // namespace
}  // namespace ddsvfo

int main(int argc, char** argv) {
  std::uint64_t cases = 4'000'000, seed = 20260101;
  const char* golden_path = nullptr;
  std::vector<bool> selected(std::size(ddsvfo::kAllExtendedOps), true);
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--cases=", 8) == 0) {
      cases = std::strtoull(argv[i] + 8, nullptr, 10);
    } else if (std::strncmp(argv[i], "--seed=", 7) == 0) {
      seed = std::strtoull(argv[i] + 7, nullptr, 10);
    } else if (std::strncmp(argv[i], "--ops=", 6) == 0) {
      selected.assign(selected.size(), false);
      std::string names = std::string(argv[i] + 6) + ",";
      for (std::size_t comma; (comma = names.find(',')) != std::string::npos;
           names.erase(0, comma + 1)) {
        bool known = false;
        for (std::size_t op = 0; op < selected.size(); ++op) {
          if (names.compare(0, comma, ddsvfo::op_name(ddsvfo::kAllExtendedOps[op])) == 0 &&
              std::strlen(ddsvfo::op_name(ddsvfo::kAllExtendedOps[op])) == comma) {
            selected[op] = known = true;
          }
        }
        if (!known) {
          std::fprintf(stderr, "extended_x87_check: no operation %s\n", names.substr(0, comma).c_str());
          return 2;
        }
      }
    } else if (std::strncmp(argv[i], "--golden=", 9) == 0) {
      golden_path = argv[i] + 9;
    } else {
      std::fprintf(stderr, "usage: %s [--cases=N] [--seed=S] [--ops=NAME,...] | --golden=FILE [--seed=S]\n",
                   argv[0]);
      return 2;
    }
  }
  return golden_path ? ddsvfo::golden(golden_path, seed) : ddsvfo::check(cases, seed, selected);
}
