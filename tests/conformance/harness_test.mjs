// Self-test of the conformance harness: the comparer must catch real
// differences and forgive only the documented reader quirks; the dumpers'
// decoding helpers must turn reader output into the expected conventions;
// check_file must fail on a damaged database.
//   node --test harness_test.mjs
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';
import {fileURLToPath} from 'node:url';

import {readersUnavailable} from './check_file.mjs';
import {compareDumps} from './compare.mjs';
import {formatValue, parseAccessType, parseJsonKeepNumbers, parseSchema} from './mdbtools_dump.mjs';

const kHere = path.dirname(fileURLToPath(import.meta.url));

function baseDump() {
  return {
    file: 't.mdb',
    format: 'Jet4',
    encryption: 'none',
    password: null,
    tables: [{
      name: 'People',
      rowCount: 2,
      rowsRead: 2,
      columns: [
        {name: 'Name', type: 'TEXT', size: 100},
        {name: 'Weight', type: 'FLOAT', size: 4},
        {name: 'Ratio', type: 'DOUBLE', size: 8},
        {name: 'Born', type: 'SHORT_DATE_TIME', size: 8},
        {name: 'Big', type: 'BIG_INT', size: 8},
        {name: 'Files', type: 'COMPLEX_TYPE', size: 4},
      ],
      indexes: [{name: 'PrimaryKey', columns: ['Name'], primaryKey: true, unique: true}],
      rows: [
        ['Ann \u{1F600}', 61.5, 0.1, '1850-03-01T00:00:00.000Z', '42', {complexId: 1}],
        ['Bob', 72.25, 1e-300, '2001-02-03T04:05:06.789Z', null, {complexId: 2}],
      ],
    }],
  };
}

// Applies `edit` to a copy of the base dump.
function edited(edit) {
  const d = structuredClone(baseDump());
  edit(d, d.tables[0]);
  return d;
}

const cases = [
  // [what, edit of the actual dump, reader modes, expected number of diffs]
  ['identical dumps', () => {}, ['exact'], 0],
  ['changed text', (d, t) => { t.rows[1][0] = 'Bo'; }, ['exact'], 1],
  ['null instead of a value', (d, t) => { t.rows[0][2] = null; }, ['exact'], 1],
  ['float within single precision', (d, t) => { t.rows[0][1] = 61.500001; }, ['exact'], 0],
  ['float beyond single precision', (d, t) => { t.rows[0][1] = 61.51; }, ['exact'], 1],
  ['double off in the last digit, exact', (d, t) => { t.rows[0][2] = 0.1000000000000001; }, ['exact'], 1],
  ['double off in the last digit, mdbtools', (d, t) => { t.rows[0][2] = 0.100000000000000; }, ['mdbtools'], 0],
  ['double off in the 10th digit, mdbtools', (d, t) => { t.rows[0][2] = 0.1000000001; }, ['mdbtools'], 1],
  ['big int as a number', (d, t) => { t.rows[0][4] = 42; }, ['exact'], 0],
  ['big int differs', (d, t) => { t.rows[0][4] = '43'; }, ['exact'], 1],
  ['big int unreadable, mdbtools', (d, t) => { t.rows[0][4] = {unreadable: true}; }, ['mdbtools'], 0],
  ['big int unreadable, mdb-reader', (d, t) => { t.rows[0][4] = {unreadable: true}; }, ['mdb-reader'], 1],
  ['complex values ignored', (d, t) => { t.rows[0][5] = {complexId: 9, values: ['x']}; }, ['exact'], 0],
  ['pre-1900 date as 1900-01-00, mdbtools',
    (d, t) => { t.rows[0][3] = '1900-01-00T00:00:00.000Z'; }, ['mdbtools'], 0],
  ['pre-1900 date as 1900-01-00, exact',
    (d, t) => { t.rows[0][3] = '1900-01-00T00:00:00.000Z'; }, ['exact'], 1],
  ['pre-1900 date wrong, mdbtools', (d, t) => { t.rows[0][3] = '1851-03-01T00:00:00.000Z'; }, ['mdbtools'], 1],
  ['date to whole seconds, mdbtools', (d, t) => { t.rows[1][3] = '2001-02-03T04:05:06.000Z'; }, ['mdbtools'], 0],
  ['date to whole seconds, exact', (d, t) => { t.rows[1][3] = '2001-02-03T04:05:06.000Z'; }, ['exact'], 1],
  ['date second wrong, mdbtools', (d, t) => { t.rows[1][3] = '2001-02-03T04:05:07.000Z'; }, ['mdbtools'], 1],
  ['non-BMP as ??, mdbtools', (d, t) => { t.rows[0][0] = 'Ann ??'; }, ['mdbtools'], 0],
  ['non-BMP as ??, exact', (d, t) => { t.rows[0][0] = 'Ann ??'; }, ['exact'], 1],
  ['rows swapped, exact', (d, t) => { t.rows.reverse(); }, ['exact'], 10],
  ['rows swapped, mdb-reader', (d, t) => { t.rows.reverse(); }, ['mdb-reader'], 0],
  ['rows swapped and one changed, mdb-reader',
    (d, t) => { t.rows.reverse(); t.rows[0][0] = 'Bobby'; }, ['mdb-reader'], 10],
  ['row missing', (d, t) => { t.rows.pop(); t.rowsRead = 1; }, ['exact'], 2],
  ['stored row count wrong', (d, t) => { t.rowCount = 3; }, ['exact'], 1],
  ['stored row count unknown to mdbtools', (d, t) => { t.rowCount = null; }, ['mdbtools'], 0],
  ['column type wrong', (d, t) => { t.columns[0].type = 'MEMO'; t.columns[0].size = 0; }, ['exact'], 2],
  ['column size unknown', (d, t) => { t.columns[0].size = null; }, ['exact'], 0],
  ['column renamed', (d, t) => { t.columns[1].name = 'weight'; }, ['exact'], 1],
  ['index not unique', (d, t) => { t.indexes[0].unique = false; }, ['exact'], 1],
  ['index list ignored for mdbtools', (d, t) => { t.indexes = []; }, ['mdbtools'], 0],
  ['index missing', (d, t) => { t.indexes = []; }, ['exact'], 1],
  ['table missing', (d) => { d.tables = []; }, ['exact'], 1],
  ['extra table', (d) => { d.tables.push({...d.tables[0], name: 'Extra'}); }, ['exact'], 1],
  ['table name case differs', (d, t) => { t.name = 'PEOPLE'; }, ['exact'], 1],
  ['format differs', (d) => { d.format = 'ACE12'; }, ['exact'], 1],
  ['format unknown to the reader', (d) => { d.format = null; d.unknown = ['format']; }, ['exact'], 0],
  ['reader failed on the table', (d, t) => { t.error = 'boom'; }, ['exact'], 1],
];

test('comparer: differences found and quirks forgiven', () => {
  for (const [what, edit, modes, want] of cases) {
    const rep = compareDumps(baseDump(), edited(edit), modes, 50);
    assert.equal(rep.diffs.length, want, `${what}: ${rep.diffs.join(' | ') || 'no differences'}`);
  }
});

test('comparer: unknown reader mode is an error', () => {
  assert.throws(() => compareDumps(baseDump(), baseDump(), ['nosuchreader']), /unknown reader/);
});

test('compare.mjs: exit codes and report', () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tq-conf-'));
  try {
    const e = path.join(dir, 'e.json');
    const a = path.join(dir, 'a.json');
    fs.writeFileSync(e, JSON.stringify(baseDump()));
    fs.writeFileSync(a, JSON.stringify(edited((d, t) => { t.rows[1][0] = 'Bo'; })));
    const run = (...args) =>
      spawnSync(process.execPath, [path.join(kHere, 'compare.mjs'), ...args], {encoding: 'utf8'});
    assert.equal(run(e, e).status, 0);
    const diff = run(e, a);
    assert.equal(diff.status, 1);
    assert.match(diff.stdout, /table "People" row 1 column "Name" \(TEXT\): differs: expected "Bob", actual "Bo"/);
    assert.equal(run(e).status, 2);
    assert.equal(run(e, path.join(dir, 'missing.json')).status, 2);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

test('mdb-reader dump: dates before 1899-12-30 with a time of day', async () => {
  if (!fs.existsSync(path.join(kHere, 'node_modules', 'mdb-reader'))) return;
  const {storedDateToIso} = await import('./mdbreader_dump.mjs');
  // What mdb-reader makes of the stored double d: linear days from 1899-12-30.
  const asRead = (d) => new Date(Math.round((d - 25569) * 86400 * 1000));
  assert.equal(storedDateToIso(asRead(-1.25)), '1899-12-29T06:00:00.000Z');
  assert.equal(storedDateToIso(asRead(-1)), '1899-12-29T00:00:00.000Z');
  assert.equal(storedDateToIso(asRead(0.5)), '1899-12-30T12:00:00.000Z');
  assert.equal(storedDateToIso(asRead(36526.75)), '2000-01-01T18:00:00.000Z');
  assert.equal(storedDateToIso(asRead(-109205.5)), '1601-01-01T12:00:00.000Z');
});

test('mdbtools dump: schema types and values', () => {
  const cases = [
    ['Text (50)', false, {type: 'TEXT', size: 100}],
    ['Text (50)', true, {type: 'TEXT', size: 50}],
    ['Long Integer', false, {type: 'LONG', size: null}],
    ['Memo/Hyperlink (255)', false, {type: 'MEMO', size: null}],
    ['Numeric (18, 2)', false, {type: 'NUMERIC', size: null, precision: 18, scale: 2}],
    ['Unknown_0012', false, {type: 'COMPLEX_TYPE', size: null}],
    ['Unknown_0013', false, {type: 'BIG_INT', size: null}],
    ['Unknown_0046', false, {type: 'UNSUPPORTED', size: null}],
  ];
  for (const [s, jet3, want] of cases) assert.deepEqual(parseAccessType(s, jet3), want, s);

  const ddl = 'CREATE TABLE [My Table]\n (\n\t[A b]\t\t\tText (10), \n\t[C]\t\t\tCurrency\n);\n';
  assert.deepEqual([...parseSchema(ddl, false)].map(([n, c]) => [n, c.map((x) => x.name)]),
      [['My Table', ['A b', 'C']]]);

  const row = parseJsonKeepNumbers(
      '{"M":3.5000,"D":444.555,"B":1,"T":"x\\"y\\u00e9","O":{"$binary": "AAEC"},"G":"{6a3c}"}');
  assert.equal(formatValue({type: 'MONEY'}, row.M), '3.5000');
  assert.equal(formatValue({type: 'DOUBLE'}, row.D), 444.555);
  assert.equal(formatValue({type: 'BOOLEAN'}, row.B), true);
  assert.equal(formatValue({type: 'TEXT'}, row.T), 'x"y\u00e9');
  assert.equal(formatValue({type: 'OLE'}, row.O), '000102');
  assert.equal(formatValue({type: 'GUID'}, row.G), '{6A3C}');
  assert.equal(formatValue({type: 'TEXT'}, row.missing), null);
  assert.deepEqual(formatValue({type: 'BIG_INT'}, row.missing), {unreadable: true});
});

// A Jet 3 database whose text value is changed on disk must fail the check
// and name the value.
test('check_file: damaged row is reported', (t) => {
  const shared = process.env.TQ_SHARED_DIR || path.resolve(kHere, '../../../shared');
  const src = path.join(shared, 'corpus', 'jackcess', 'V1997', 'testV1997.mdb');
  if (!fs.existsSync(src) || readersUnavailable()) {
    t.skip('corpus or readers not available');
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tq-conf-'));
  try {
    const bytes = fs.readFileSync(src);
    const at = bytes.indexOf(Buffer.from('hijklmnop', 'latin1'));
    assert.ok(at > 0);
    bytes.write('hijklmnoX', at, 'latin1');
    const copy = path.join(dir, 'damaged.mdb');
    fs.writeFileSync(copy, bytes);
    const r = spawnSync(process.execPath,
        [path.join(kHere, 'check_file.mjs'), copy, '--expect', `${src}.expected.json`],
        {encoding: 'utf8'});
    assert.equal(r.status, 1, r.stdout + r.stderr);
    assert.match(r.stdout, /DIFFERENT mdb-reader vs expected dump/);
    assert.match(r.stdout, /DIFFERENT mdbtools vs expected dump/);
    assert.match(r.stdout, /expected "hijklmnop", actual "hijklmnoX"/);
    assert.match(r.stdout, /check_file: FAIL/);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// A table definition whose stored row count is off by one must fail the
// check even without an expected dump (mdb-reader reads the count).
test('check_file: wrong stored row count is reported', (t) => {
  const shared = process.env.TQ_SHARED_DIR || path.resolve(kHere, '../../../shared');
  const src = path.join(shared, 'corpus', 'jackcess', 'V2000', 'testV2000.mdb');
  if (!fs.existsSync(src) || readersUnavailable()) {
    t.skip('corpus or readers not available');
    return;
  }
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tq-conf-'));
  try {
    const bytes = fs.readFileSync(src);
    // Table1: a user table definition page with 2 rows and 9 columns.
    let hits = 0;
    for (let p = 0; p + 4096 <= bytes.length; p += 4096) {
      if (bytes[p] === 0x02 && bytes.readUInt32LE(p + 16) === 2 && bytes.readUInt16LE(p + 45) === 9 &&
          bytes[p + 40] === 0x4e) {
        bytes.writeUInt32LE(3, p + 16);
        ++hits;
      }
    }
    assert.equal(hits, 1);
    const copy = path.join(dir, 'count.mdb');
    fs.writeFileSync(copy, bytes);
    const r = spawnSync(process.execPath, [path.join(kHere, 'check_file.mjs'), copy], {encoding: 'utf8'});
    assert.equal(r.status, 1, r.stdout + r.stderr);
    assert.match(r.stdout, /FAIL mdb-reader: table "Table1": stored row count 3, 2 rows read/);
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
