#!/usr/bin/env python3
"""Turns the per-character text-key tables into the engine's compact C++ tables.

Usage: gen_collation_tables.py DATA_DIR OUT_DIR

DATA_DIR holds index_codes_{genleg,gen}.txt and index_codes_ext_{genleg,gen}.txt (one line per
UTF-16 code unit, described in the format notes). The output is one .cc file per sort order
holding a run-length coded byte stream that collation_table.cc decodes on first use.

Stream layout, one record per run of consecutive code units (runs cover 0x0000..0xFFFF):
  byte   kind | 0x08 if the inline bytes count up by one per code unit | 0x10 for crazy flag 1
  LEB128 number of code units in the run
  kinds with inline bytes (simple, international, kana): length byte + bytes
  kinds with extra bytes (international, kana): length byte + bytes
  unprintable: length byte + code bytes;  extra modifier: one byte
Kinds: 0 ignored, 1 simple, 2 international, 3 unprintable, 4 extra modifier, 5 kana (crazy
code), 6 surrogate (computed by the encoder).
"""

import os
import sys

KIND = {'X': 0, 'S': 1, 'I': 2, 'U': 3, 'P': 4, 'Z': 5}
SURROGATE = 6
STEP = 0x08
CRAZY1 = 0x10


def hex_bytes(field):
    if field == '':
        return b''
    if len(field) % 2:
        field = '0' + field  # the tables drop a leading zero
    return bytes.fromhex(field)


def parse_line(line):
    """Returns (kind, inline, extra, flag) for one table line."""
    letter, rest = line[0], line[1:]
    fields = rest.split(',') if rest else []
    if letter == 'X':
        return (KIND['X'], b'', b'', 0)
    if letter == 'S':
        return (KIND['S'], hex_bytes(fields[0]), b'', 0)
    if letter == 'I':
        return (KIND['I'], hex_bytes(fields[0]), hex_bytes(fields[1]), 0)
    if letter == 'U':
        return (KIND['U'], b'', hex_bytes(fields[0]), 0)
    if letter == 'P':
        mod = hex_bytes(fields[0])
        if len(mod) != 1:
            raise ValueError('modifier must be one byte: ' + line)
        return (KIND['P'], b'', mod, 0)
    if letter == 'Z':
        return (KIND['Z'], hex_bytes(fields[0]), hex_bytes(fields[1]),
                1 if fields[2] == '1' else 0)
    raise ValueError('unknown line kind: ' + line)


def load(data_dir, base_name, ext_name):
    handlers = [None] * 0x10000
    with open(os.path.join(data_dir, base_name), encoding='ascii') as f:
        base = f.read().split('\n')
    with open(os.path.join(data_dir, ext_name), encoding='ascii') as f:
        ext = [l for l in f.read().split('\n') if l]
    if len(ext) != 63232:
        raise ValueError('%s: expected 63232 lines, got %d' % (ext_name, len(ext)))
    for cp in range(256):
        handlers[cp] = parse_line(base[cp])
    for k, line in enumerate(ext):
        cp = 0x100 + k if k < 0xD700 else 0x100 + k + 0x800
        handlers[cp] = parse_line(line)
    for cp in range(0xD800, 0xE000):
        handlers[cp] = (SURROGATE, b'', b'', 0)
    return handlers


def plus(inline, n):
    value = int.from_bytes(inline, 'big') + n
    if value >= 1 << (8 * len(inline)):
        return None
    return value.to_bytes(len(inline), 'big')


def make_runs(handlers):
    """Groups code units into runs of equal handlers or counting-up inline bytes."""
    runs = []  # [first handler, count, step]
    for h in handlers:
        if runs:
            run = runs[-1]
            first, count, step = run
            same_shape = (h[0] == first[0] and h[2] == first[2] and h[3] == first[3] and
                          len(h[1]) == len(first[1]))
            if same_shape:
                if count == 1 and first[1] and h[1] == plus(first[1], 1):
                    run[2] = 1
                    run[1] += 1
                    continue
                if step and h[1] == plus(first[1], count):
                    run[1] += 1
                    continue
                if not step and h == first:
                    run[1] += 1
                    continue
        runs.append([h, 1, 0])
    return runs


def leb128(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def encode_runs(runs):
    out = bytearray()
    for h, count, step in runs:
        kind, inline, extra, flag = h
        out.append(kind | (STEP if step else 0) | (CRAZY1 if flag else 0))
        out += leb128(count)
        if kind in (1, 2, 5):
            out.append(len(inline))
            out += inline
        if kind in (2, 3, 5):
            out.append(len(extra))
            out += extra
        if kind == 4:
            out += extra
    return bytes(out)


def c_string_lines(data, width=96):
    lines, cur = [], ''
    for b in data:
        c = chr(b)
        if 0x20 <= b < 0x7F and c not in '\\"?':
            piece = c
        else:
            piece = '\\%03o' % b
        if len(cur) + len(piece) > width:
            lines.append('"' + cur + '"')
            cur = ''
        cur += piece
    if cur:
        lines.append('"' + cur + '"')
    return lines


def write_table(out_path, symbol, title, data, runs):
    lines = c_string_lines(data)
    with open(out_path, 'w', encoding='ascii', newline='\n') as f:
        f.write('// Generated by jet/keys/gen/gen_collation_tables.py; do not edit.\n')
        f.write('//\n')
        f.write('// Text-key weights of the "%s" sort order for every UTF-16 code unit.\n' % title)
        f.write('// The weights were measured from Access by the Jackcess project (Apache-2.0\n')
        f.write('// data files); this is our own run-length coding of them, %d runs.\n' % len(runs))
        f.write('//\n// Laid out by the generator, not by clang-format.\n// clang-format off\n')
        f.write('\n#include <cstddef>\n\n#include "keys/collation_table.h"\n\n')
        f.write('namespace jet::keys::internal {\n\n')
        f.write('extern const unsigned char %s[];\n' % symbol)
        f.write('extern const std::size_t %sSize;\n\n' % symbol)
        f.write('const unsigned char %s[] =\n' % symbol)
        for line in lines[:-1]:
            f.write('    %s\n' % line)
        f.write('    %s;\n' % lines[-1])
        f.write('const std::size_t %sSize = %d;\n\n' % (symbol, len(data)))
        f.write('}  // namespace jet::keys::internal\n')


def main():
    if len(sys.argv) != 3:
        sys.stderr.write('usage: gen_collation_tables.py DATA_DIR OUT_DIR\n')
        return 2
    data_dir, out_dir = sys.argv[1], sys.argv[2]
    orders = [
        ('index_codes_genleg.txt', 'index_codes_ext_genleg.txt', 'general_legacy_table.cc',
         'kGeneralLegacyRuns', 'General legacy'),
        ('index_codes_gen.txt', 'index_codes_ext_gen.txt', 'general_table.cc',
         'kGeneralRuns', 'General'),
    ]
    for base, ext, out_name, symbol, title in orders:
        handlers = load(data_dir, base, ext)
        runs = make_runs(handlers)
        data = encode_runs(runs)
        write_table(os.path.join(out_dir, out_name), symbol, title, data, runs)
        print('%s: %d runs, %d bytes' % (out_name, len(runs), len(data)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
