// Copyright 2026 Harrowfen. All rights reserved.
//
// jet_crypto_bench: what page encryption costs.
// 1. Generates a ~100 MB .accdb (a new database padded with data pages), once plain and
//    once Agile-encrypted (AES-256, SHA-512, 100,000 spins, as new files get), writes
//    both to a temporary folder, then opens each and reads every page through the
//    engine's pager, and rewrites every page.
// 2. Scans every row of a ~100 MB synthetic table (synthetic_table.h) with the table
//    cursor, in memory, plain and with its pages Agile-encrypted.
// 3. With TQ_SHARED_DIR set: appends rows through the table writer to a corpus table
//    (Long "id" indexed, Text "value"), once in a plain copy and once in a copy
//    Agile-encrypted the same way, every page written through.
// Prints times, throughput and the encrypted/plain ratios.
//
//   jet_crypto_bench [megabytes [rows]]   (default 100 MB, 100,000 rows)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/coding.h"
#include "core/database_rep.h"
#include "core/table_cursor.h"
#include "crypto/agile.h"
#include "crypto/open_codec.h"
#include "jet/create.h"
#include "jet/database.h"
#include "jet/table_writer.h"
#include "synthetic_table.h"
#include "write/new_database.h"

namespace {

using Clock = std::chrono::steady_clock;
// Pages are taken as 4096 bytes throughout, so a file of `megabytes` holds megabytes * 256 pages,
// e.g. 25,600 pages for the default 100 MB.
constexpr uint32_t kPageSize = 4096;
constexpr int kPasses = 3;
constexpr char kPassword[] = "bench password";

// Wall-clock seconds from `t` to now, on the steady clock so a change of system time does not skew
// it.
double Since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// A new empty .accdb padded with data pages full of short rows, to `megabytes`.
bool BuildPlain(size_t megabytes, std::string* file) {
  jet::NewDatabaseOptions options;
  options.format = jet::FileFormat::kAce14;
  // A failure here prints its status and leaves `file` unused; the caller then stops with exit
  // code 1.
  jet::Status s = jet::write::BuildNewDatabase(options, 46000.5, file);
  if (!s.ok()) {
    std::printf("cannot build the database: %s\n", s.ToString().c_str());
    return false;
  }
  // Pages are appended until the file holds this many; a database already at least that size gets
  // none.
  const size_t pages = megabytes * 1024 * 1024 / kPageSize;
  std::string page(kPageSize, '\0');
  uint32_t n = 0;
  // Each padding page starts zeroed, gets the same first bytes and 100 rows packed from its end
  // backwards, and is appended whole.
  while (file->size() / kPageSize < pages) {
    std::fill(page.begin(), page.end(), '\0');
    page[0] = 1;
    page[1] = 1;
    jet::Put32(page.data() + 4, 2);
    uint32_t end = kPageSize, slots = 0;
    // Each row is 27 bytes plus the digits of n, at most 37 bytes, so 100 rows take at most 3,700
    // bytes and the 16-bit slots from offset 14 take 200 more, which fits in 4,096.
    while (slots < 100) {
      char row[48];
      // snprintf returns the text's length without its terminator; the longest text is 37 bytes,
      // so the 48-byte buffer never truncates it.
      int len = std::snprintf(row, sizeof row, "row %u of the benchmark table", n++);
      end -= static_cast<uint32_t>(len);
      std::copy(row, row + len, page.data() + end);
      jet::Put16(page.data() + 14 + 2 * slots, static_cast<uint16_t>(end));
      ++slots;
    }
    // The row count goes at offset 12, after the slot loop has fixed it at 100.
    jet::Put16(page.data() + 12, static_cast<uint16_t>(slots));
    *file += page;
  }
  return true;
}

// Results of one Measure call; read_s and write_s keep the fastest of kPasses passes.
struct Figures {
  double open_s = 0;
  double read_s = 0;   // best pass
  double write_s = 0;  // best pass
  uint32_t pages = 0;
  std::string cipher;
};

// Opens the file for writing, then times a read of every page and a read plus rewrite of every
// page after page 0, each kPasses times; returns false on the first failure.
bool Measure(const std::string& path, const char* password, Figures* f) {
  jet::OpenOptions options;
  options.password = password;
  options.read_only = false;
  std::unique_ptr<jet::Database> db;
  auto t = Clock::now();
  jet::Status s = jet::Database::Open(path, options, &db);
  f->open_s = Since(t);
  if (!s.ok()) {
    std::printf("cannot open %s: %s\n", path.c_str(), s.ToString().c_str());
    return false;
  }
  // An empty cipher name from the database's info is printed as "none".
  f->cipher = db->info().cipher.empty() ? "none" : db->info().cipher;
  // The pager is used directly, so the timings cover only page I/O and whatever decoding or
  // encoding the pager does, with no row or table work.
  jet::Pager* pager = RepOf(*db)->pager.get();
  f->pages = pager->page_count();
  std::string buf(kPageSize, '\0');
  // Starting from 1e9 lets the first pass always replace it, so std::min keeps the best pass.
  f->read_s = 1e9;
  for (int pass = 0; pass < kPasses; ++pass) {
    t = Clock::now();
    for (uint32_t no = 0; no < f->pages; ++no) {
      s = pager->ReadPage(no, buf.data());
      if (!s.ok()) {
        std::printf("page %u: %s\n", no, s.ToString().c_str());
        return false;
      }
    }
    f->read_s = std::min(f->read_s, Since(t));
  }
  f->write_s = 1e9;
  for (int pass = 0; pass < kPasses; ++pass) {
    t = Clock::now();
    // Page 0 is never rewritten, just as the encode and decode loops elsewhere in this file leave
    // it out.
    for (uint32_t no = 1; no < f->pages; ++no) {
      if (!pager->ReadPage(no, buf.data()).ok() || !pager->WritePage(no, buf.data()).ok()) {
        std::printf("rewriting page %u failed\n", no);
        return false;
      }
    }
    f->write_s = std::min(f->write_s, Since(t));
  }
  return db->Close().ok();
}

void Print(const char* label, const Figures& f) {
  // Byte count converted to MiB, e.g. 25,600 pages * 4,096 / 1,048,576 = 100.0; the throughput
  // columns divide this by the pass time.
  const double mb = f.pages * double{kPageSize} / (1024 * 1024);
  std::printf(
      "%-10s %-22s open %7.3f s | read all %6u pages %7.3f s = %7.1f MB/s | "
      "read+rewrite %7.3f s = %7.1f MB/s\n",
      label, f.cipher.c_str(), f.open_s, f.pages, f.read_s, mb / f.read_s, f.write_s,
      mb / f.write_s);
}

// Seconds for the best of kPasses scans of every row through `pager`.
double ScanSeconds(jet::Pager* pager, uint64_t* rows) {
  // A fresh cursor is built for each pass, so every pass starts again at the first row; `rows`
  // holds the count from the last pass.
  auto def = bench::SyntheticTableDef();
  double best = 1e9;
  for (int pass = 0; pass < kPasses; ++pass) {
    auto t = Clock::now();
    jet::TableCursor cursor(def, pager, jet::Layout::For(jet::FileFormat::kJet4), 1252);
    // A return of 0 means failure to the caller, which checks for it.
    if (!cursor.Init().ok()) return 0;
    *rows = 0;
    while (cursor.Next()) ++*rows;
    if (!cursor.status().ok()) {
      std::printf("scan failed: %s\n", cursor.status().ToString().c_str());
      return 0;
    }
    best = std::min(best, Since(t));
  }
  return best;
}

void RowScanBench(size_t megabytes) {
  uint64_t rows = 0;
  const std::string plain =
      bench::BuildFile(static_cast<uint32_t>(megabytes * 1024 * 1024 / kPageSize), &rows);
  // sizeof counts the terminating NUL, so one is subtracted to keep it out of the password bytes.
  jet::crypto::SecretBytes password(kPassword, kPassword + sizeof(kPassword) - 1);
  jet::crypto::AgileDescriptor descriptor;
  std::unique_ptr<jet::crypto::PageCodec> codec;
  // With an explicit descriptor and codec made here, the encrypted image comes from the same bytes
  // as the plain one and differs only in its page encoding.
  if (!jet::crypto::AgileCodec::Create(password, 0x5EC2E7, &descriptor, &codec).ok()) return;
  std::string encrypted = plain;
  // Pages are encoded in place from page 1, leaving page 0 as built.
  for (size_t no = 1; no < encrypted.size() / kPageSize; ++no) {
    char* page = encrypted.data() + no * kPageSize;
    codec->Encode(static_cast<uint32_t>(no), page, page, kPageSize);
  }

  auto env = jet::NewMemEnv();
  double secs[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const char* name = k == 0 ? "plain" : "encrypted";
    // Both images are scanned from an in-memory Env, so no disk time enters the comparison.
    if (!jet::WriteWholeFile(env.get(), name, k == 0 ? plain : encrypted).ok()) return;
    std::unique_ptr<jet::File> file;
    std::unique_ptr<jet::Pager> pager;
    if (!env->OpenFile(name, jet::FileOptions(), &file).ok() ||
        !jet::Pager::Open(std::move(file), kPageSize, false, &pager).ok()) {
      return;
    }
    // The codec is moved into the second pager only; after this, `codec` is empty, so the loop
    // cannot hand it to another pager.
    if (k == 1) pager->SetCodec(std::move(codec));
    uint64_t seen = 0;
    secs[k] = ScanSeconds(pager.get(), &seen);
    // A scan counts as failed if ScanSeconds returned 0 or saw a different row count from the one
    // BuildFile reported, so both variants must produce the same rows.
    if (secs[k] == 0 || seen != rows) {
      std::printf("row scan of the %s table failed\n", name);
      return;
    }
    std::printf("row scan %-10s %llu rows, %zu pages: %.3f s = %.0f rows/s\n", name,
                static_cast<unsigned long long>(rows), plain.size() / kPageSize, secs[k],
                rows / secs[k]);
  }
  std::printf("ratio encrypted/plain: row scan %.2f\n", secs[1] / secs[0]);
}

// Seconds to append `rows` rows to the table "test" of the database at path.
double AppendSeconds(const std::string& path, const char* password, int rows) {
  jet::OpenOptions options;
  options.password = password;
  options.read_only = false;
  std::unique_ptr<jet::Database> db;
  std::unique_ptr<jet::TableWriter> writer;
  jet::Status s = jet::Database::Open(path, options, &db);
  if (s.ok()) s = jet::TableWriter::Open(db.get(), "test", &writer);
  auto t = Clock::now();
  for (int n = 0; s.ok() && n < rows; ++n) {
    s = writer->InsertText(
        {std::to_string(n), "value of row " + std::to_string(n) + " caf\xC3\xA9"});
  }
  const double secs = Since(t);
  // The writer was opened on db.get(), so it is released before the database is closed.
  writer.reset();
  if (s.ok() && db) s = db->Close();
  if (!s.ok()) {
    std::printf("append failed: %s\n", s.ToString().c_str());
    return 0;
  }
  return secs;
}

// Appends the same rows to a plain copy and to an encrypted copy of a corpus file, if that file
// can be read, and prints both rates and their ratio.
void AppendBench(int rows) {
  const char* shared = std::getenv("TQ_SHARED_DIR");
  const std::string source = std::string(shared ? shared : "../shared") +
                             "/corpus/jackcess/V2007/indexCursorTestV2007.accdb";
  std::string plain;
  if (!jet::ReadWholeFile(jet::Env::Default(), source, &plain).ok()) {
    std::printf("append: skipped (no %s)\n", source.c_str());
    return;
  }
  std::string encrypted = plain;
  // EncryptNewFile works on the bytes in memory; the plain copy in `plain` is kept for the first
  // pass.
  if (!jet::crypto::EncryptNewFile(kPassword, &encrypted).ok()) return;
  namespace fs = std::filesystem;
  // The process id in the folder name keeps runs started at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("tq_crypto_append_" + std::to_string(getpid()));
  fs::create_directories(dir);
  double secs[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const std::string path = (dir / (k == 0 ? "plain.accdb" : "encrypted.accdb")).string();
    if (!jet::WriteWholeFile(jet::Env::Default(), path, k == 0 ? plain : encrypted).ok()) break;
    // The plain copy is opened with an empty password; a time of 0 means the append failed, and
    // the loop stops there.
    secs[k] = AppendSeconds(path, k == 0 ? "" : kPassword, rows);
    if (secs[k] == 0) break;
    std::printf(
        "append %-10s %d rows through the table writer: %.3f s = %.0f rows/s, file %.1f MB\n",
        k == 0 ? "plain" : "encrypted", rows, secs[k], rows / secs[k],
        fs::file_size(path) / (1024.0 * 1024.0));
  }
  fs::remove_all(dir);
  // The ratio is printed only when both passes succeeded.
  if (secs[0] > 0 && secs[1] > 0) {
    std::printf("ratio encrypted/plain: append %.2f\n", secs[1] / secs[0]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  // A non-numeric or zero argument yields 0 from strtoul, which is raised to 1 MB.
  if (megabytes < 1) megabytes = 1;
  std::string plain;
  if (!BuildPlain(megabytes, &plain)) return 1;
  std::string encrypted = plain;
  auto t = Clock::now();
  // This timing covers setting up the key from the password as well as encrypting every page.
  jet::Status s = jet::crypto::EncryptNewFile(kPassword, &encrypted);
  if (!s.ok()) {
    std::printf("cannot encrypt: %s\n", s.ToString().c_str());
    return 1;
  }
  const double encrypt_s = Since(t);

  // The cipher alone: every page decoded in memory, no file in between.
  std::unique_ptr<jet::crypto::PageCodec> codec;
  // The codec is opened from the encrypted image itself, using the same password.
  s = jet::crypto::OpenCodec(reinterpret_cast<const uint8_t*>(encrypted.data()), encrypted.size(),
                             std::string_view(kPassword), &codec);
  if (!s.ok()) {
    std::printf("cannot open the codec: %s\n", s.ToString().c_str());
    return 1;
  }
  // Decoding works on a copy, so `encrypted` stays intact to be written to disk below.
  std::string scratch = encrypted;
  t = Clock::now();
  for (size_t no = 1; no < scratch.size() / kPageSize; ++no) {
    codec->Decode(static_cast<uint32_t>(no), scratch.data() + no * kPageSize, kPageSize);
  }
  const double decode_s = Since(t);
  // Decoding must give back the plain bytes from page 1 on; any difference adds " (MISMATCH)" to
  // the report and does not stop the run.
  const bool same = scratch.compare(kPageSize, std::string::npos, plain, kPageSize) == 0;

  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tq_crypto_bench_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const std::string plain_path = (dir / "plain.accdb").string();
  const std::string enc_path = (dir / "encrypted.accdb").string();
  auto env = jet::Env::Default();
  bool ok = jet::WriteWholeFile(env, plain_path, plain).ok() &&
            jet::WriteWholeFile(env, enc_path, encrypted).ok();
  Figures p, e;
  ok = ok && Measure(plain_path, "", &p) && Measure(enc_path, kPassword, &e);
  // The folder is removed before `ok` is checked, so it is deleted even when a measurement failed.
  fs::remove_all(dir);
  if (!ok) return 1;

  std::printf("file of %.1f MB; encrypting it whole in memory (key set-up included): %.3f s\n",
              plain.size() / (1024.0 * 1024.0), encrypt_s);
  std::printf("cipher alone, every page decoded in memory: %.3f s = %.1f MB/s%s\n", decode_s,
              plain.size() / (1024.0 * 1024.0) / decode_s, same ? "" : " (MISMATCH)");
  Print("plain", p);
  Print("encrypted", e);
  // The open-time difference stands for the one-time cost of hashing the password, since the page
  // reads are timed separately.
  std::printf(
      "ratio encrypted/plain: read %.2f, read+rewrite %.2f; opening pays the password "
      "hash once (%.3f s)\n",
      e.read_s / p.read_s, e.write_s / p.write_s, e.open_s - p.open_s);
  // The row scan and append benches print their own failures and do not change the exit code.
  RowScanBench(megabytes);
  AppendBench(argc > 2 ? std::atoi(argv[2]) : 100000);
  return 0;
}
