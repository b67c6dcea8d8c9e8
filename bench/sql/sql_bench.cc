// Copyright 2026 Harrowfen. All rights reserved.
//
// How many row statements per second the parser takes. The statements are built the way
// the import builds them: INSERT INTO `NewTable1` VALUES('...',...); with eight quoted
// values of mixed ASCII and accented text, single quotes doubled. Prints the figures;
// asserts nothing.
//
// Usage: sql_bench [seconds]   (default 2)

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "sql/parser.h"

namespace {

const char* const kFields[] = {
    "Peter",
    "NH",
    "O'Brien",
    "Zoë",
    "Müller",
    "São Paulo",
    "Łódź",
    "12.50",
    "2021-08-31",
    "",
    "New Hampshire",
    "Ångström",
    "Crème brûlée",
    "42",
    "jane@example.org",
    "Straße 7",
    "d'Artagnan",
    "1 Main St.",
    "Ελένη",
    "Dvořák",
    "x",
    "N/A",
};

// Builds one row statement from the fields, as the import does.
std::string BuildInsert(const std::vector<std::string>& fields) {
  std::string sql = "INSERT INTO `NewTable1` VALUES(";
  for (const std::string& f : fields) {
    sql += '\'';
    for (char c : f) {
      if (c == '\'') sql += '\'';
      sql += c;
    }
    sql += "',";
  }
  sql.pop_back();
  sql += ");";
  return sql;
}

std::vector<std::string> MakeStatements(size_t count) {
  std::mt19937 rng(20210831);
  std::uniform_int_distribution<size_t> pick(0, std::size(kFields) - 1);
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    std::vector<std::string> fields;
    for (int k = 0; k < 8; ++k) fields.emplace_back(kFields[pick(rng)]);
    out.push_back(BuildInsert(fields));
  }
  return out;
}

// User plus system CPU time of this process, which a busy machine disturbs less than the
// wall clock.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const std::vector<std::string> statements = MakeStatements(4096);
  size_t bytes_per_round = 0;
  for (const std::string& s : statements) bytes_per_round += s.size();

  jet::sql::Statement st;
  using Clock = std::chrono::steady_clock;
  const double cpu_start = CpuSeconds();
  const auto start = Clock::now();
  const auto deadline = start + std::chrono::duration<double>(seconds);
  size_t parsed = 0, rounds = 0, failed = 0, values = 0;
  do {
    for (const std::string& sql : statements) {
      if (!jet::sql::Parse(sql, &st).ok()) ++failed;
      values += st.insert.values.size();
    }
    parsed += statements.size();
    ++rounds;
  } while (Clock::now() < deadline);
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  const double cpu = CpuSeconds() - cpu_start;

  std::printf("sql_bench: row statements of 8 quoted values, %zu distinct, average %zu bytes\n",
              statements.size(), bytes_per_round / statements.size());
  std::printf("  example: %s\n", statements[0].c_str());
  std::printf("  parsed %zu statements (%zu values) in %.2f s, %zu refused\n", parsed, values,
              elapsed, failed);
  std::printf("  %.0f statements per second (wall clock)\n", parsed / elapsed);
  std::printf("  %.0f statements per CPU second\n", parsed / cpu);
  std::printf("  %.1f MB of statement text per second\n",
              static_cast<double>(bytes_per_round) * rounds / elapsed / 1e6);
  std::printf("  peak memory %ld KB\n", PeakRssKb());
  return failed == 0 ? 0 : 1;
}
