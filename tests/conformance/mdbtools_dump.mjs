#!/usr/bin/env node
// Dumps a database with the mdbtools command-line programs in the
// expected-dump shape, as far as mdbtools can tell.
//   node mdbtools_dump.mjs FILE [--password P] [--no-rows]
// mdbtools knows no passwords: --password is accepted and only echoed into
// the dump. Exit 0 with the dump on stdout; 1 if mdbtools cannot open the
// file. Tables whose schema or rows it cannot read carry an "error" field.
//
// What mdbtools cannot say is left out: encryption, indexes, the stored row
// count and the byte size of non-text columns (null / listed in "unknown").
import {spawnSync} from 'node:child_process';
import {pathToFileURL} from 'node:url';

import {newDump, parseDumpArgs, sortTables} from './dump_common.mjs';

const kBin = process.env.TQ_MDBTOOLS_DIR ? `${process.env.TQ_MDBTOOLS_DIR}/` : '';
const kDateFormat = '%Y-%m-%dT%H:%M:%S';

function run(tool, args) {
  const r = spawnSync(`${kBin}${tool}`, args, {
    encoding: 'utf8',
    maxBuffer: 1 << 30,
    env: {...process.env, LC_ALL: 'C.UTF-8'},
  });
  if (r.error) throw new Error(`${tool}: ${r.error.message}`);
  if (r.status !== 0) {
    throw new Error(`${tool} exited with ${r.status}: ${r.stderr.trim().split('\n')[0] || '(no message)'}`);
  }
  return r.stdout;
}

const kFormatByVer = {JET3: 'Jet3', JET4: 'Jet4', ACE12: 'ACE12', ACE14: 'ACE14',
  ACE15: 'ACE15', ACE16: 'ACE16', ACE17: 'ACE17'};

// One column line of `mdb-schema ... access`, e.g. "Text (50)", "Long Integer",
// "Numeric (18, 0)", "Unknown_0013". Returns {type, size, precision, scale}.
export function parseAccessType(s, jet3) {
  let m = /^Text \((\d+)\)$/.exec(s);
  if (m) return {type: 'TEXT', size: Number(m[1]) * (jet3 ? 1 : 2)};
  m = /^Numeric \((\d+), (\d+)\)$/.exec(s);
  if (m) return {type: 'NUMERIC', size: null, precision: Number(m[1]), scale: Number(m[2])};
  const simple = {
    'Boolean': 'BOOLEAN',
    'Byte': 'BYTE',
    'Integer': 'INT',
    'Long Integer': 'LONG',
    'Currency': 'MONEY',
    'Single': 'FLOAT',
    'Double': 'DOUBLE',
    'DateTime': 'SHORT_DATE_TIME',
    'Binary': 'BINARY',
    'Replication ID': 'GUID',
  };
  if (s in simple) return {type: simple[s], size: null};
  if (/^Memo\/Hyperlink/.test(s)) return {type: 'MEMO', size: null};
  if (/^OLE/.test(s)) return {type: 'OLE', size: null};
  m = /^Unknown_([0-9a-fA-F]{4})$/.exec(s);
  if (m) {
    const code = parseInt(m[1], 16);
    if (code === 0x12) return {type: 'COMPLEX_TYPE', size: null};
    if (code === 0x13) return {type: 'BIG_INT', size: null};
    if (code === 0x14) return {type: 'EXT_DATE_TIME', size: null};
    // mdbtools does not say whether an unknown type is fixed or variable.
    return {type: 'UNSUPPORTED', size: null};
  }
  return {type: `UNKNOWN(${s})`, size: null};
}

// Table name -> column list, from the Access-flavoured DDL.
export function parseSchema(ddl, jet3) {
  const tables = new Map();
  let cur = null;
  for (const line of ddl.split('\n')) {
    let m = /^CREATE TABLE \[(.*)\]\s*$/.exec(line);
    if (m) {
      cur = [];
      tables.set(m[1], cur);
      continue;
    }
    if (cur === null) continue;
    if (/^\);/.test(line)) {
      cur = null;
      continue;
    }
    m = /^\t\[(.*)\]\t+(.*?),?\s*$/.exec(line);
    if (m) cur.push({name: m[1], ...parseAccessType(m[2], jet3)});
  }
  return tables;
}

// JSON reader that keeps number literals as their text, so that "3.5000" and
// 444.555 reach the formatter unrounded.
export function parseJsonKeepNumbers(text) {
  let i = 0;
  const ws = () => {
    while (i < text.length && ' \t\r\n'.includes(text[i])) ++i;
  };
  const fail = (what) => {
    throw new Error(`bad JSON from mdb-json at ${i}: ${what}`);
  };
  const value = () => {
    ws();
    const c = text[i];
    if (c === '{') {
      ++i;
      const obj = {};
      ws();
      if (text[i] === '}') {
        ++i;
        return obj;
      }
      for (;;) {
        ws();
        const k = value();
        if (typeof k !== 'string') fail('key');
        ws();
        if (text[i++] !== ':') fail('colon');
        obj[k] = value();
        ws();
        const d = text[i++];
        if (d === '}') return obj;
        if (d !== ',') fail('object separator');
      }
    }
    if (c === '"') {
      let j = i + 1;
      while (j < text.length && text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
      const s = JSON.parse(text.slice(i, j + 1));
      i = j + 1;
      return s;
    }
    const m = /^-?\d+(\.\d+)?([eE][-+]?\d+)?/.exec(text.slice(i, i + 400));
    if (m) {
      i += m[0].length;
      return {num: m[0]};
    }
    fail(`unexpected ${JSON.stringify(text.slice(i, i + 10))}`);
  };
  const v = value();
  ws();
  if (i !== text.length) fail('trailing text');
  return v;
}

const kUnreadable = {unreadable: true};

export function formatValue(col, v) {
  if (v === undefined) {
    // mdb-json leaves out NULLs, and also values of types it cannot render.
    if (col.type === 'BIG_INT' || col.type === 'EXT_DATE_TIME' || col.type === 'UNSUPPORTED') {
      return kUnreadable;
    }
    return null;
  }
  const raw = typeof v === 'object' && v !== null && 'num' in v ? v.num : null;
  switch (col.type) {
    case 'BOOLEAN':
      return raw !== null ? raw !== '0' : Boolean(v);
    case 'BYTE':
    case 'INT':
    case 'LONG':
    case 'DOUBLE':
    case 'FLOAT':
      return raw !== null ? Number(raw) : v;
    case 'MONEY':
    case 'NUMERIC':
      return raw ?? String(v);
    case 'SHORT_DATE_TIME':
      // strftime has no milliseconds; the comparer knows mdbtools dates are
      // whole seconds.
      return typeof v === 'string' ? `${v}.000Z` : v;
    case 'BINARY':
    case 'OLE':
      return v && typeof v === 'object' && '$binary' in v ?
          Buffer.from(v.$binary, 'base64').toString('hex') : v;
    case 'GUID': {
      // mdb-json hands a GUID over as binary holding its text, and writes the last two
      // groups without the dash between them: {6F9619FF-8B86-D011-B42D00C04FC964FF}.
      let text = v && typeof v === 'object' && '$binary' in v ?
          Buffer.from(v.$binary, 'base64').toString('latin1') : v;
      if (typeof text !== 'string') return text;
      text = text.toUpperCase();
      const m = /^\{([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4})([0-9A-F]{12})\}$/.exec(text);
      return m ? `{${m[1]}-${m[2]}}` : text;
    }
    case 'COMPLEX_TYPE':
      // mdbtools prints only the complex id held in the row.
      return {complexId: raw !== null ? Number(raw) : v, complexType: null, values: null};
    default:
      return raw ?? v;
  }
}

function dumpRows(file, t, cols) {
  const out = run('mdb-json', ['-D', kDateFormat, '-T', kDateFormat, file, t.name]);
  t.rows = [];
  for (const line of out.split('\n')) {
    if (line.trim() === '') continue;
    const obj = parseJsonKeepNumbers(line);
    t.rows.push(cols.map((c) => formatValue(c, obj[c.name])));
  }
  t.rowsRead = t.rows.length;
}

function main() {
  const opts = parseDumpArgs(process.argv.slice(2),
      'mdbtools_dump.mjs FILE [--password P] [--no-rows]');
  const dump = newDump(opts.file, 'mdbtools');
  dump.unknown = ['encryption', 'password', 'indexes', 'rowCount'];
  if (!opts.rows) dump.unknown.push('rows', 'rowsRead');
  dump.password = opts.password;
  let schema;
  let names;
  try {
    const ver = run('mdb-ver', [opts.file]).trim();
    dump.format = kFormatByVer[ver] ?? ver;
    names = run('mdb-tables', ['-1', opts.file]).split('\n').map((s) => s.replace(/\r$/, '')).filter((s) => s !== '');
    schema = parseSchema(run('mdb-schema', ['--no-indexes', '--no-relations', '--no-not-null',
      '--no-default-values', '--no-comments', opts.file, 'access']), dump.format === 'Jet3');
  } catch (e) {
    process.stderr.write(`mdbtools cannot open ${opts.file}: ${e.message}\n`);
    process.exit(1);
  }
  for (const name of names) {
    const t = {name, rowCount: null, rowsRead: null, columns: [], indexes: null, rows: null};
    dump.tables.push(t);
    const cols = schema.get(name);
    if (!cols) {
      t.error = 'mdb-schema printed no definition for this table';
      continue;
    }
    t.columns = cols.map((c) => ({name: c.name, type: c.type, size: c.size}));
    if (!opts.rows) continue;
    try {
      dumpRows(opts.file, t, cols);
    } catch (e) {
      t.error = `cannot read rows: ${e.message}`;
      t.rows = null;
    }
  }
  sortTables(dump.tables);
  process.stdout.write(JSON.stringify(dump, null, 1) + '\n');
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) main();
