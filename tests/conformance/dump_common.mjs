// Pieces shared by the reader dumpers: argument parsing, the dump skeleton
// and value formatting in the expected-dump conventions.
import fs from 'node:fs';
import path from 'node:path';

// Header byte 0x14 -> format name used in dumps.
const kFormatByVersion = {
  0x00: 'Jet3',
  0x01: 'Jet4',
  0x02: 'ACE12',
  0x03: 'ACE14',
  0x04: 'ACE15',
  0x05: 'ACE16',
  0x06: 'ACE17',
};

export function formatNameFromVersionByte(byte) {
  return kFormatByVersion[byte] ?? `unknown(0x${byte.toString(16)})`;
}

// Reads the version byte straight from the file header (it is never masked).
export function readFormatFromHeader(file) {
  const fd = fs.openSync(file, 'r');
  try {
    const buf = Buffer.alloc(0x15);
    if (fs.readSync(fd, buf, 0, buf.length, 0) < buf.length) return null;
    return formatNameFromVersionByte(buf[0x14]);
  } finally {
    fs.closeSync(fd);
  }
}

// Parses `FILE [--password P] [--no-rows]`; exits with a usage message on
// anything else.
export function parseDumpArgs(argv, usage) {
  const opts = {file: null, password: null, rows: true};
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    if (a === '--password') {
      if (i + 1 >= argv.length) usageExit(usage, '--password needs a value');
      opts.password = argv[++i];
    } else if (a === '--no-rows') {
      opts.rows = false;
    } else if (a.startsWith('--')) {
      usageExit(usage, `unknown option ${a}`);
    } else if (opts.file === null) {
      opts.file = a;
    } else {
      usageExit(usage, `unexpected argument ${a}`);
    }
  }
  if (opts.file === null) usageExit(usage, 'no database given');
  return opts;
}

function usageExit(usage, why) {
  process.stderr.write(`${why}\nusage: ${usage}\n`);
  process.exit(2);
}

export function newDump(file, reader) {
  return {
    file: path.basename(file),
    reader,
    format: null,
    encryption: null,
    password: null,
    // Fields this reader cannot report; the comparer skips them.
    unknown: [],
    tables: [],
  };
}

export function sortTables(tables) {
  tables.sort((a, b) => {
    const x = a.name.toLowerCase();
    const y = b.name.toLowerCase();
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

export function toHex(buf) {
  return Buffer.from(buf).toString('hex');
}

export function writeJson(obj) {
  process.stdout.write(
      JSON.stringify(
          obj, (k, v) => (typeof v === 'bigint' ? v.toString() : v), 1) +
      '\n');
}
