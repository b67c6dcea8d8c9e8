#!/usr/bin/env node
// Checks the independent readers (and optionally jetdb) against every
// database of the shared corpus and its expected dump.
//   node run_corpus.mjs [--shared DIR] [--readers R,...] [--jetdb PATH] [--max N]
// DIR defaults to $TQ_SHARED_DIR, then ../shared beside the repository.
// R: mdb-reader, mdbtools (default both) or jetdb (needs --jetdb PATH or
// $TQ_JETDB; an empty or missing PATH means jetdb is not built: skipped).
// Exit 0: every reader reads every file it is known to read; 1: a failure;
// 77: no corpus here (skipped); 2: bad arguments.
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {checkFile, readersUnavailable} from './check_file.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));
const kSkip = 77;

// Files a reader cannot read: [why, what its failure report must contain].
// Only a failure that matches counts as known, so a reader that starts to
// misread such a file is still caught; one that reads it correctly is
// reported so the entry can go.
const kKnownUnreadable = {
  'mdb-reader': {
    'jackcess-encrypt/db-nonstandard.accdb':
        ['non-standard encryption provider, not supported', /Not implemented yet/],
    'jackcess-encrypt/db2007-oldenc.accdb':
        ['this RC4 CryptoAPI header is "not implemented yet"', /Not implemented yet/],
    'jackcess/V2007/unsupportedFieldsTestV2007.accdb':
        ['throws on the unknown column types 0x46/0x47', /Unsupported column type/],
  },
  'mdbtools': {},
  'jetdb': {
    'jackcess-encrypt/db-nonstandard.accdb':
        ['non-standard AES encryption, refused', /non-standard AES/],
  },
};

function findExpected(dir, rel = '') {
  const out = [];
  for (const e of fs.readdirSync(path.join(dir, rel), {withFileTypes: true})) {
    const r = rel ? `${rel}/${e.name}` : e.name;
    if (e.isDirectory()) out.push(...findExpected(dir, r));
    else if (e.name.endsWith('.expected.json')) out.push(r.slice(0, -'.expected.json'.length));
  }
  return out.sort();
}

function main() {
  const args = process.argv.slice(2);
  let shared = process.env.TQ_SHARED_DIR || path.resolve(kHere, '../../../shared');
  let readers = ['mdb-reader', 'mdbtools'];
  let jetdb = null;
  let max = 10;
  for (let i = 0; i < args.length; ++i) {
    const next = () => {
      if (i + 1 >= args.length) bad(`${args[i]} needs a value`);
      return args[++i];
    };
    if (args[i] === '--shared') shared = next();
    else if (args[i] === '--readers') readers = next().split(',').filter(Boolean);
    else if (args[i] === '--jetdb') jetdb = next();
    else if (args[i] === '--max') max = Number(next());
    else bad(`unknown argument ${args[i]}`);
  }
  for (const r of readers) if (!(r in kKnownUnreadable)) bad(`unknown reader ${r}`);
  // The build passes the tool through TQ_JETDB; empty when it has no jetdb.
  if (readers.includes('jetdb') && jetdb === null) jetdb = process.env.TQ_JETDB ?? null;
  if (readers.includes('jetdb') && jetdb === null) bad('--readers jetdb needs --jetdb PATH or TQ_JETDB');
  const missing = readersUnavailable() ??
      (jetdb !== null && !fs.existsSync(jetdb) ? `jetdb is not built (${jetdb || 'no target'})` : null);
  if (missing) {
    process.stdout.write(`run_corpus: ${missing}; skipped\n`);
    process.exit(kSkip);
  }
  const corpus = path.join(shared, 'corpus');
  if (!fs.existsSync(corpus)) {
    process.stdout.write(`run_corpus: no corpus at ${corpus}; skipped\n`);
    process.exit(kSkip);
  }

  const good = Object.fromEntries(readers.map((r) => [r, []]));
  const known = Object.fromEntries(readers.map((r) => [r, []]));
  const skipped = Object.fromEntries(readers.map((r) => [r, []]));
  let failures = 0;
  for (const rel of findExpected(corpus)) {
    const file = path.join(corpus, rel);
    if (!fs.existsSync(file)) continue;
    const expect = JSON.parse(fs.readFileSync(`${file}.expected.json`, 'utf8'));
    const skipReaders = new Map();
    // mdbtools has no .accdb decryption; Jet-level encoding it does read.
    if (expect.encryption !== 'none' && /^ACE/.test(expect.format)) {
      skipReaders.set('mdbtools', 'encrypted .accdb');
    }
    const res = checkFile(file, {password: expect.password, expect, jetdb, max, readers, skipReaders});
    const unexpected = [];
    for (const r of readers) {
      if (skipReaders.has(r)) {
        skipped[r].push(rel);
      } else if (!res.failedReaders.has(r)) {
        good[r].push(rel);
        if (kKnownUnreadable[r][rel]) {
          process.stdout.write(`NOTE ${r} now reads ${rel} correctly; drop it from the known list\n`);
        }
      } else if (kKnownUnreadable[r][rel] &&
                 kKnownUnreadable[r][rel][1].test(res.lines.filter((l) => l.includes(r)).join('\n'))) {
        known[r].push(`${rel} (${kKnownUnreadable[r][rel][0]})`);
      } else {
        unexpected.push(r);
      }
    }
    if (unexpected.length) {
      ++failures;
      process.stdout.write(`FAIL ${rel} [${unexpected.join(', ')}]\n`);
      for (const l of res.lines) process.stdout.write(`    ${l.replace(/\n/g, '\n    ')}\n`);
    }
  }
  for (const r of readers) {
    process.stdout.write(`${r}: ${good[r].length} files read as expected\n`);
    for (const k of known[r]) process.stdout.write(`  known unreadable: ${k}\n`);
    for (const s of skipped[r]) process.stdout.write(`  skipped: ${s}\n`);
  }
  process.stdout.write(`run_corpus: ${failures ? `FAIL (${failures} files)` : 'PASS'}\n`);
  process.exit(failures ? 1 : 0);
}

function bad(why) {
  process.stderr.write(`run_corpus: ${why}\n`);
  process.exit(2);
}

main();
