#!/usr/bin/env node
// Dumps a database with mdb-reader in the expected-dump shape.
//   node mdbreader_dump.mjs FILE [--password P] [--no-rows]
// Exit 0 with the dump on stdout; 1 (message on stderr) if mdb-reader cannot
// open the file at all. Tables it cannot read carry an "error" field.
import fs from 'node:fs';
import {pathToFileURL} from 'node:url';

import MDBReader from 'mdb-reader';

import {newDump, parseDumpArgs, readFormatFromHeader, sortTables, toHex, writeJson} from './dump_common.mjs';

const kTypeNames = {
  boolean: 'BOOLEAN',
  byte: 'BYTE',
  integer: 'INT',
  long: 'LONG',
  currency: 'MONEY',
  float: 'FLOAT',
  double: 'DOUBLE',
  datetime: 'SHORT_DATE_TIME',
  binary: 'BINARY',
  text: 'TEXT',
  ole: 'OLE',
  memo: 'MEMO',
  repid: 'GUID',
  numeric: 'NUMERIC',
  complex: 'COMPLEX_TYPE',
  bigint: 'BIG_INT',
  datetimextended: 'EXT_DATE_TIME',
};

const kMsPerDay = 86400000;
// 1899-12-30, day 0 of the stored dates, in Unix milliseconds.
const kEpoch1899Ms = -2209161600000;

// mdb-reader turns the stored double into a linear time, but before day 0 the
// stored value is "negative day, positive time of day" (-1.25 is 1899-12-29
// 06:00, not 1899-12-28 18:00). Undo that for dates with a time of day.
export function storedDateToIso(date) {
  let ms = date.getTime();
  if (Number.isNaN(ms)) return 'invalid date';
  const rel = ms - kEpoch1899Ms;
  if (rel < 0) {
    const dayPart = Math.trunc(rel / kMsPerDay) * kMsPerDay;
    const timePart = rel - dayPart;  // <= 0
    ms = kEpoch1899Ms + dayPart - timePart;
  }
  return new Date(ms).toISOString();
}

function formatComplex(value) {
  // mdb-reader decodes attachment columns only and gives no complex id.
  return {
    complexId: null,
    complexType: 'ATTACHMENT',
    values: value.map((a) => ({name: a.name, type: a.type, data: toHex(a.data)})),
  };
}

function formatValue(type, v) {
  if (v === null || v === undefined) return null;
  switch (type) {
    case 'datetime':
      return storedDateToIso(v);
    case 'binary':
    case 'ole':
      return toHex(v);
    case 'repid':
      return `{${String(v).toUpperCase()}}`;
    case 'bigint':
      return v.toString();
    case 'complex':
      return Array.isArray(v) ? formatComplex(v) : String(v);
    default:
      return v;
  }
}

function dumpTable(reader, name, withRows) {
  const t = {name, rowCount: null, rowsRead: null, columns: [], indexes: null, rows: null};
  let table;
  let cols;
  try {
    table = reader.getTable(name);
    t.rowCount = table.rowCount;
    cols = table.getColumns();
  } catch (e) {
    t.error = `cannot read table definition: ${e.message}`;
    return t;
  }
  for (const c of cols) {
    // mdb-reader reports Boolean columns as size 0 whatever the descriptor
    // says, so leave their size out of the comparison.
    const size = c.type === 'boolean' ? null : c.size;
    t.columns.push({name: c.name, type: kTypeNames[c.type] ?? c.type.toUpperCase(), size});
  }
  if (!withRows) return t;
  const names = cols.map((c) => c.name);
  let data;
  try {
    data = table.getData();
  } catch (e) {
    // Usually an undecodable complex column: read the rest and mark those.
    const plain = cols.filter((c) => c.type !== 'complex').map((c) => c.name);
    try {
      data = table.getData({columns: plain});
      t.note = `complex columns unreadable: ${e.message}`;
    } catch (e2) {
      t.error = `cannot read rows: ${e2.message}`;
      return t;
    }
  }
  t.rows = data.map((row) =>
      cols.map((c, i) =>
          names[i] in row ? formatValue(c.type, row[names[i]]) : {unreadable: true}));
  t.rowsRead = t.rows.length;
  return t;
}

function main() {
  const opts = parseDumpArgs(process.argv.slice(2),
      'mdbreader_dump.mjs FILE [--password P] [--no-rows]');
  const dump = newDump(opts.file, 'mdb-reader');
  dump.unknown = ['encryption', 'indexes'];
  if (!opts.rows) dump.unknown.push('rows', 'rowsRead');
  let reader;
  try {
    dump.format = readFormatFromHeader(opts.file);
    const buf = fs.readFileSync(opts.file);
    reader = new MDBReader(buf, opts.password === null ? undefined : {password: opts.password});
    // The Jet 4 database password is readable from the header; encrypted
    // .accdb files only open with the password we were given.
    dump.password = opts.password ?? reader.getPassword();
    for (const name of reader.getTableNames()) {
      dump.tables.push(dumpTable(reader, name, opts.rows));
    }
  } catch (e) {
    process.stderr.write(`mdb-reader cannot open ${opts.file}: ${e.message}\n`);
    process.exit(1);
  }
  sortTables(dump.tables);
  writeJson(dump);
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) main();
