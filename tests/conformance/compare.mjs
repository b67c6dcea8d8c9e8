#!/usr/bin/env node
// Compares two database dumps (expected vs actual) in the expected-dump shape.
//   node compare.mjs EXPECTED.json ACTUAL.json [--reader R[,R...]] [--max N]
//                    [--expected-label L] [--actual-label L]
// R names a reader whose dump is on either side (mdb-reader, mdbtools, jetdb,
// exact); its known blind spots and quirks are allowed for. Prints the first
// N differences (default 20) and a summary line.
// Exit 0: equal; 1: different; 2: bad arguments or unreadable dumps.
import fs from 'node:fs';
import {pathToFileURL} from 'node:url';

const kUsage = 'compare.mjs EXPECTED.json ACTUAL.json [--reader R[,R...]] [--max N] ' +
    '[--expected-label L] [--actual-label L]';

// What each reader cannot know or gets wrong in a known way.
const kReaderModes = {
  'exact': {},
  'jetdb': {},
  'mdb-reader': {
    skip: ['encryption', 'indexes'],
    // Reads a row moved to another page (overflow) where it now lives, so
    // such rows come out of physical order.
    overflowRowOrder: true,
  },
  'mdbtools': {
    skip: ['encryption', 'password', 'indexes', 'rowCount'],
    // mdb-json prints dates through strftime: whole seconds only.
    dateSeconds: true,
    // mdbtools cannot print dates before 1900: it writes day 0 of 1900.
    datesBefore1900: true,
    // mdbtools replaces each character outside the BMP with "??".
    nonBmpAsQuestionMarks: true,
    // Doubles are printed with 15 significant digits.
    doubleRelTol: 1e-14,
    // Reads moved (overflow) rows at their new place, out of order.
    overflowRowOrder: true,
    // mdb-json prints nothing for these types.
    undecodable: ['BIG_INT', 'EXT_DATE_TIME'],
    // A zero-length text is left out of mdb-json's row, like a null.
    emptyTextAsNull: true,
  },
};

// Single precision keeps 24 bits: about 6e-8 relative; allow for the
// decimal round trip through a reader that prints only 6-7 digits.
const kFloatRelTol = 1e-6;

export function modeFor(readers) {
  const m = {skip: new Set(), doubleRelTol: 0, undecodable: new Set()};
  for (const r of readers) {
    const def = kReaderModes[r];
    if (!def) throw new Error(`unknown reader mode ${r} (known: ${Object.keys(kReaderModes).join(', ')})`);
    for (const s of def.skip ?? []) m.skip.add(s);
    for (const t of def.undecodable ?? []) m.undecodable.add(t);
    for (const k of ['dateSeconds', 'datesBefore1900', 'nonBmpAsQuestionMarks', 'overflowRowOrder',
                     'emptyTextAsNull']) {
      if (def[k]) m[k] = true;
    }
    m.doubleRelTol = Math.max(m.doubleRelTol, def.doubleRelTol ?? 0);
  }
  return m;
}

function show(v) {
  const s = JSON.stringify(v, (k, x) => (typeof x === 'bigint' ? x.toString() : x));
  if (s === undefined) return 'undefined';
  return s.length > 160 ? `${s.slice(0, 157)}...` : s;
}

function relClose(a, b, tol) {
  if (a === b) return true;
  if (!Number.isFinite(a) || !Number.isFinite(b)) return false;
  return Math.abs(a - b) <= tol * Math.max(Math.abs(a), Math.abs(b));
}

function toNumber(v) {
  return typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
}

const kNonBmp = /[\u{10000}-\u{10FFFF}]/gu;

// Returns null when equal, otherwise a short reason.
function compareValue(type, e, a, mode) {
  if (type === 'COMPLEX_TYPE' || /^UNSUPPORTED/.test(type)) return null;  // row count only
  if (mode.undecodable.has(type)) return null;
  if (a !== null && typeof a === 'object' && a.unreadable) return 'reader could not decode the value';
  if (e !== null && typeof e === 'object' && e.unreadable) return 'expected side could not decode the value';
  if (mode.emptyTextAsNull && (type === 'TEXT' || type === 'MEMO') &&
      (e === '' || e === null) && (a === '' || a === null)) {
    return null;
  }
  if (e === null || a === null) return e === a ? null : 'null vs non-null';
  switch (type) {
    case 'FLOAT':
      return relClose(toNumber(e), toNumber(a), kFloatRelTol) ? null : 'differs beyond single precision';
    case 'DOUBLE':
      return relClose(toNumber(e), toNumber(a), mode.doubleRelTol) ? null : 'differs';
    case 'BYTE':
    case 'INT':
    case 'LONG':
      return toNumber(e) === toNumber(a) ? null : 'differs';
    case 'BIG_INT':
      return String(e) === String(a) ? null : 'differs';
    case 'MONEY':
    case 'NUMERIC':
      return String(e) === String(a) ? null : 'differs';
    case 'GUID':
      return String(e).toUpperCase() === String(a).toUpperCase() ? null : 'differs';
    case 'BINARY':
    case 'OLE':
      return String(e).toLowerCase() === String(a).toLowerCase() ? null : 'differs';
    case 'SHORT_DATE_TIME': {
      let x = String(e);
      let y = String(a);
      if (x === y) return null;
      if (mode.datesBefore1900 && (x < '1900' || y < '1900')) {
        return y.startsWith('1900-01-00') || x.startsWith('1900-01-00') ? null : 'differs';
      }
      if (mode.dateSeconds) {
        // Jackcess and mdb-reader keep milliseconds; cut both to seconds.
        x = x.slice(0, 19);
        y = y.slice(0, 19);
      }
      return x === y ? null : 'differs';
    }
    case 'TEXT':
    case 'MEMO':
      if (typeof e === 'string' && typeof a === 'string' && mode.nonBmpAsQuestionMarks) {
        return e.replace(kNonBmp, '??') === a.replace(kNonBmp, '??') ? null : 'differs';
      }
      return e === a ? null : 'differs';
    default:
      return show(e) === show(a) ? null : 'differs';
  }
}

class Report {
  constructor(max) {
    this.max = max;
    this.diffs = [];
    this.skipped = new Set();
    this.notes = [];
  }
  add(where, msg) {
    this.diffs.push(`${where}: ${msg}`);
  }
}

function known(dump, field, mode) {
  return !mode.skip.has(field) && !(dump.unknown ?? []).includes(field);
}

function compareIndexes(where, e, a, rep) {
  const key = (ix) => ix.name;
  const em = new Map(e.map((ix) => [key(ix), ix]));
  const am = new Map(a.map((ix) => [key(ix), ix]));
  for (const [n, ix] of em) {
    const o = am.get(n);
    if (!o) {
      rep.add(`${where}.indexes`, `missing index ${show(n)}`);
      continue;
    }
    for (const f of ['columns', 'primaryKey', 'unique']) {
      if (show(ix[f]) !== show(o[f])) {
        rep.add(`${where}.indexes[${show(n)}].${f}`, `expected ${show(ix[f])}, actual ${show(o[f])}`);
      }
    }
  }
  for (const n of am.keys()) {
    if (!em.has(n)) rep.add(`${where}.indexes`, `unexpected index ${show(n)}`);
  }
}

function compareTable(et, at, ctx) {
  const {mode, rep, exp, act} = ctx;
  const where = `table ${show(et.name)}`;
  if (at.error) {
    rep.add(where, `actual reader failed: ${at.error}`);
    return;
  }
  if (et.error) {
    // The reference reader's own failure is reported against that reader.
    rep.notes.push(`${where}: not compared, the reference could not read it (${et.error})`);
    return;
  }
  for (const f of ['rowCount', 'rowsRead']) {
    if (known(exp, f, mode) && known(act, f, mode) && et[f] !== null && at[f] !== null) {
      if (et[f] !== at[f]) rep.add(`${where}.${f}`, `expected ${et[f]}, actual ${at[f]}`);
    } else {
      rep.skipped.add(f);
    }
  }
  const ec = et.columns;
  const ac = at.columns;
  if (ec.length !== ac.length) {
    rep.add(`${where}.columns`, `expected ${ec.length} columns, actual ${ac.length}`);
  }
  const n = Math.min(ec.length, ac.length);
  for (let i = 0; i < n; ++i) {
    const cw = `${where}.column[${i}] ${show(ec[i].name)}`;
    if (ec[i].name !== ac[i].name) rep.add(cw, `name: actual ${show(ac[i].name)}`);
    if (!sameType(ec[i].type, ac[i].type)) {
      rep.add(cw, `type: expected ${ec[i].type}, actual ${ac[i].type}`);
    }
    if (ec[i].size !== null && ac[i].size !== null && ec[i].size !== undefined &&
        ac[i].size !== undefined) {
      if (ec[i].size !== ac[i].size) rep.add(cw, `size: expected ${ec[i].size}, actual ${ac[i].size}`);
    } else {
      rep.skipped.add('some column sizes');
    }
  }
  for (const c of ec) {
    if (mode.undecodable.has(c.type)) rep.skipped.add(`${c.type} values`);
    if (c.type === 'COMPLEX_TYPE' || /^UNSUPPORTED/.test(c.type)) rep.skipped.add(`${c.type} values`);
  }
  if (known(exp, 'indexes', mode) && known(act, 'indexes', mode) && et.indexes && at.indexes) {
    compareIndexes(where, et.indexes, at.indexes, rep);
  } else {
    rep.skipped.add('indexes');
  }
  if (!known(exp, 'rows', mode) || !known(act, 'rows', mode) || !et.rows || !at.rows) {
    rep.skipped.add('rows');
    return;
  }
  if (et.rows.length !== at.rows.length) {
    rep.add(`${where}.rows`, `expected ${et.rows.length} rows, actual ${at.rows.length}`);
  }
  const rowDiffs = [];
  const rows = Math.min(et.rows.length, at.rows.length);
  for (let r = 0; r < rows; ++r) {
    for (let c = 0; c < n; ++c) {
      const type = ec[c].type ?? ac[c].type;
      const why = compareValue(type, et.rows[r][c], at.rows[r][c], mode);
      if (why) {
        rowDiffs.push([`${where} row ${r} column ${show(ec[c].name)} (${type})`,
          `${why}: expected ${show(et.rows[r][c])}, actual ${show(at.rows[r][c])}`]);
      }
    }
  }
  if (rowDiffs.length && mode.overflowRowOrder && et.rows.length === at.rows.length &&
      sameRowsAnyOrder(et.rows, at.rows, ec.map((c, i) => c.type ?? ac[i].type), mode)) {
    rep.notes.push(`${where}: same rows in another order (reader reads moved rows where they now live)`);
    return;
  }
  for (const [w, m] of rowDiffs) rep.add(w, m);
}

// True when every expected row equals a distinct actual row.
function sameRowsAnyOrder(erows, arows, types, mode) {
  const used = new Array(arows.length).fill(false);
  const equal = (x, y) => types.every((t, c) => compareValue(t, x[c], y[c], mode) === null);
  for (const er of erows) {
    const k = arows.findIndex((ar, i) => !used[i] && equal(er, ar));
    if (k < 0) return false;
    used[k] = true;
  }
  return true;
}

// UNSUPPORTED (mdbtools cannot tell fixed from variable) matches both
// UNSUPPORTED_FIXEDLEN and UNSUPPORTED_VARLEN.
function sameType(x, y) {
  if (x === y) return true;
  const u = (t) => /^UNSUPPORTED/.test(t ?? '');
  return u(x) && u(y) && (x === 'UNSUPPORTED' || y === 'UNSUPPORTED');
}

export function compareDumps(exp, act, readers, max = 20) {
  const mode = modeFor(readers);
  const rep = new Report(max);
  for (const f of ['format', 'encryption', 'password']) {
    if (known(exp, f, mode) && known(act, f, mode)) {
      if (exp[f] !== act[f]) rep.add(f, `expected ${show(exp[f])}, actual ${show(act[f])}`);
    } else {
      rep.skipped.add(f);
    }
  }
  const lower = (s) => s.toLowerCase();
  const am = new Map(act.tables.map((t) => [lower(t.name), t]));
  const em = new Map(exp.tables.map((t) => [lower(t.name), t]));
  for (const et of exp.tables) {
    const at = am.get(lower(et.name));
    if (!at) {
      rep.add(`table ${show(et.name)}`, 'missing in actual');
      continue;
    }
    if (at.name !== et.name) rep.add(`table ${show(et.name)}`, `name: actual ${show(at.name)}`);
    compareTable(et, at, {mode, rep, exp, act});
  }
  for (const at of act.tables) {
    if (!em.has(lower(at.name))) rep.add(`table ${show(at.name)}`, 'not in expected');
  }
  return rep;
}

export function formatReport(rep, labels) {
  const lines = [];
  const shown = rep.diffs.slice(0, rep.max);
  for (const d of shown) lines.push(`  DIFF ${d}`);
  for (const n of rep.notes) lines.push(`  NOTE ${n}`);
  if (rep.diffs.length > shown.length) lines.push(`  ... and ${rep.diffs.length - shown.length} more`);
  const skipped = rep.skipped.size ? ` (not compared: ${[...rep.skipped].sort().join(', ')})` : '';
  const what = `${labels.actual} vs ${labels.expected}`;
  lines.push(rep.diffs.length === 0 ? `SAME ${what}${skipped}` :
                                      `DIFFERENT ${what}: ${rep.diffs.length} difference(s)${skipped}`);
  return lines.join('\n');
}

function main() {
  const args = process.argv.slice(2);
  const files = [];
  let readers = ['exact'];
  let max = 20;
  const labels = {expected: null, actual: null};
  for (let i = 0; i < args.length; ++i) {
    const a = args[i];
    const next = () => {
      if (i + 1 >= args.length) usage(`${a} needs a value`);
      return args[++i];
    };
    if (a === '--reader') readers = next().split(',').filter(Boolean);
    else if (a === '--max') max = Number(next());
    else if (a === '--expected-label') labels.expected = next();
    else if (a === '--actual-label') labels.actual = next();
    else if (a.startsWith('--')) usage(`unknown option ${a}`);
    else files.push(a);
  }
  if (files.length !== 2 || !(max >= 0)) usage('need EXPECTED and ACTUAL dumps');
  let exp;
  let act;
  try {
    exp = JSON.parse(fs.readFileSync(files[0], 'utf8'));
    act = JSON.parse(fs.readFileSync(files[1], 'utf8'));
  } catch (e) {
    process.stderr.write(`cannot read dumps: ${e.message}\n`);
    process.exit(2);
  }
  labels.expected ??= files[0];
  labels.actual ??= files[1];
  let rep;
  try {
    rep = compareDumps(exp, act, readers, max);
  } catch (e) {
    process.stderr.write(`${e.message}\n`);
    process.exit(2);
  }
  process.stdout.write(`${formatReport(rep, labels)}\n`);
  process.exit(rep.diffs.length === 0 ? 0 : 1);
}

function usage(why) {
  process.stderr.write(`${why}\nusage: ${kUsage}\n`);
  process.exit(2);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) main();
