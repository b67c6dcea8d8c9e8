#!/usr/bin/env node
// Checks one database with the independent readers.
//   node check_file.mjs FILE [--password P] [--expect DUMP.json] [--jetdb PATH]
//                      [--max N] [--keep DIR] [--quiet]
// Dumps FILE with mdb-reader and mdbtools (and `PATH dump FILE [--password P]`
// when --jetdb is given), then compares each reader with DUMP (if given) and
// mdbtools and jetdb with mdb-reader, and checks that each table's stored row
// count matches the rows a reader found. Each reader's known blind spots are
// allowed for (see compare.mjs). --keep DIR leaves the dumps there.
// Exit 0: every comparison agrees; 1: a reader failed or disagreed;
// 2: bad arguments; 77: mdb-reader, mdbtools or jetdb is not installed.
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {compareDumps, formatReport} from './compare.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));
const kUsage = 'check_file.mjs FILE [--password P] [--expect DUMP.json] [--jetdb PATH] ' +
    '[--max N] [--keep DIR] [--quiet]';

function runDumper(cmd, args) {
  const r = spawnSync(cmd, args, {encoding: 'utf8', maxBuffer: 1 << 30});
  if (r.error) return {error: `cannot run ${cmd}: ${r.error.message}`};
  if (r.status !== 0) {
    const msg = (r.stderr || '').trim().split('\n').slice(-3).join(' | ') || `exit status ${r.status}`;
    return {error: msg};
  }
  try {
    return {dump: JSON.parse(r.stdout)};
  } catch (e) {
    return {error: `output is not JSON: ${e.message}`};
  }
}

export const kExitUnavailable = 77;

// Why the readers cannot run here, or null when they can.
export function readersUnavailable() {
  if (!fs.existsSync(path.join(kHere, 'node_modules', 'mdb-reader', 'package.json'))) {
    return `mdb-reader is not installed in ${kHere}/node_modules (run npm ci there)`;
  }
  const dir = process.env.TQ_MDBTOOLS_DIR ? `${process.env.TQ_MDBTOOLS_DIR}/` : '';
  const r = spawnSync(`${dir}mdb-ver`, ['--version'], {encoding: 'utf8'});
  if (r.error) return `mdbtools is not installed (mdb-ver: ${r.error.message})`;
  return null;
}

// Dumps `file` with one reader: 'mdb-reader', 'mdbtools' or 'jetdb'.
export function dumpWith(reader, file, {password = null, jetdb = null} = {}) {
  const pw = password === null ? [] : ['--password', password];
  if (reader === 'jetdb') return runDumper(jetdb, ['dump', file, ...pw]);
  const script = reader === 'mdb-reader' ? 'mdbreader_dump.mjs' : 'mdbtools_dump.mjs';
  return runDumper(process.execPath, [path.join(kHere, script), file, ...pw]);
}

// Runs every dump and comparison for one file. Returns
// {ok, lines, failedReaders: Set, dumps}. `readers` limits which readers
// are dumped and judged; mdb-reader is always dumped as the reference.
export function checkFile(file, opts = {}) {
  const {password = null, expect = null, jetdb = null, max = 20,
    readers = jetdb ? ['mdb-reader', 'mdbtools', 'jetdb'] : ['mdb-reader', 'mdbtools'],
    skipReaders = new Map()} = opts;
  const lines = [];
  const failedReaders = new Set();
  const dumps = {};
  let ok = true;
  const fail = (reader, msg) => {
    ok = false;
    failedReaders.add(reader);
    lines.push(`FAIL ${reader}: ${msg}`);
  };
  const order = ['mdb-reader', ...readers.filter((r) => r !== 'mdb-reader')];
  for (const r of order) {
    if (skipReaders.has(r)) {
      lines.push(`SKIP ${r}: ${skipReaders.get(r)}`);
      continue;
    }
    const res = dumpWith(r, file, {password, jetdb});
    const encryptedAccdb = password !== null && /^ACE/.test(dumps['mdb-reader']?.format ?? '');
    if (res.error && r === 'mdbtools' && encryptedAccdb) {
      // mdbtools has no .accdb decryption; a Jet database password it reads.
      lines.push(`SKIP mdbtools: cannot decrypt .accdb files (${res.error})`);
      continue;
    }
    if (res.error) {
      if (readers.includes(r)) fail(r, `cannot read ${path.basename(file)}: ${res.error}`);
      else lines.push(`NOTE ${r} (reference) cannot read the file: ${res.error}`);
      continue;
    }
    dumps[r] = res.dump;
    for (const t of res.dump.tables) {
      if (!readers.includes(r)) continue;
      if (t.error) fail(r, `table ${JSON.stringify(t.name)}: ${t.error}`);
      // The count stored in the table definition must match the rows found.
      if (t.rowCount != null && t.rowsRead != null && t.rowCount !== t.rowsRead) {
        fail(r, `table ${JSON.stringify(t.name)}: stored row count ${t.rowCount}, ${t.rowsRead} rows read`);
      }
    }
  }
  const judge = (reader, expDump, expLabel, modes) => {
    const rep = compareDumps(expDump, dumps[reader], modes, max);
    lines.push(formatReport(rep, {expected: expLabel, actual: reader}));
    if (rep.diffs.length) {
      ok = false;
      failedReaders.add(reader);
    }
  };
  for (const r of readers) {
    if (!dumps[r]) continue;
    if (expect) judge(r, expect, 'expected dump', [r]);
    if (r !== 'mdb-reader' && dumps['mdb-reader']) judge(r, dumps['mdb-reader'], 'mdb-reader', [r, 'mdb-reader']);
  }
  return {ok, lines, failedReaders, dumps};
}

function main() {
  const args = process.argv.slice(2);
  const o = {file: null, password: null, expect: null, jetdb: null, max: 20, keep: null, quiet: false};
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    const next = () => {
      if (i + 1 >= args.length) usage(`${a} needs a value`);
      return args[++i];
    };
    if (a === '--password') o.password = next();
    else if (a === '--expect') o.expect = next();
    else if (a === '--jetdb') o.jetdb = next();
    else if (a === '--max') o.max = Number(next());
    else if (a === '--keep') o.keep = next();
    else if (a === '--quiet') o.quiet = true;
    else if (a.startsWith('--')) usage(`unknown option ${a}`);
    else if (o.file === null) o.file = a;
    else usage(`unexpected argument ${a}`);
  }
  if (o.file === null) usage('no database given');
  if (!(o.max >= 0)) usage('--max needs a number');
  if (!fs.existsSync(o.file)) {
    process.stderr.write(`check_file: no such file: ${o.file}\n`);
    process.exit(2);
  }
  let expect = null;
  if (o.expect) {
    try {
      expect = JSON.parse(fs.readFileSync(o.expect, 'utf8'));
    } catch (e) {
      process.stderr.write(`check_file: cannot read expected dump ${o.expect}: ${e.message}\n`);
      process.exit(2);
    }
  }
  const missing = readersUnavailable() ??
      (o.jetdb && !fs.existsSync(o.jetdb) ? `no jetdb at ${o.jetdb}` : null);
  if (missing) {
    process.stdout.write(`check_file: SKIP ${o.file}: ${missing}\n`);
    process.exit(kExitUnavailable);
  }
  const res = checkFile(o.file, {password: o.password, expect, jetdb: o.jetdb, max: o.max});
  if (o.keep) {
    fs.mkdirSync(o.keep, {recursive: true});
    for (const [r, d] of Object.entries(res.dumps)) {
      fs.writeFileSync(path.join(o.keep, `${path.basename(o.file)}.${r}.json`), JSON.stringify(d, null, 1));
    }
  }
  const out = o.quiet && res.ok ? [] : res.lines;
  for (const l of out) process.stdout.write(`${l}\n`);
  process.stdout.write(`check_file: ${res.ok ? 'PASS' : 'FAIL'} ${o.file}\n`);
  process.exit(res.ok ? 0 : 1);
}

function usage(why) {
  process.stderr.write(`check_file: ${why}\nusage: ${kUsage}\n`);
  process.exit(2);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) main();
