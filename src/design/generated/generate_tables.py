#!/usr/bin/env python3
"""Writes the design system's data tables from their source data in this folder.

  termes.tsv   -> termes_table.h/.cpp   the glossary (key, short label, title, explanation)
  tuiles.json  -> tuiles_table.h/.cpp   module tiles (gradient, own glyph, kind) and glyph aliases

Edit the data, then run this script; never edit the generated files by hand.
`--check` writes nothing and fails when a generated file differs from what the data gives.
"""

import csv
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def cstr(text):
    """A C++ string literal (UTF-8 source; quotes and backslashes escaped)."""
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def argb(colour):
    """'#RRGGBB' -> 0xFFRRGGBB (opaque)."""
    if len(colour) != 7 or colour[0] != '#':
        raise ValueError(f'colour {colour!r}: expected #RRGGBB')
    int(colour[1:], 16)
    return '0xFF' + colour[1:].upper()


def read_termes():
    with open(os.path.join(HERE, 'termes.tsv'), encoding='utf-8', newline='') as f:
        rows = list(csv.reader(f, delimiter='\t', quoting=csv.QUOTE_NONE))
    header, rows = rows[0], rows[1:]
    if header != ['cle', 'libelle_court', 'titre', 'texte']:
        raise ValueError(f'termes.tsv: unexpected header {header}')
    for n, row in enumerate(rows, start=2):
        if len(row) != 4 or not all(row):
            raise ValueError(f'termes.tsv:{n}: four non-empty columns expected')
    keys = [r[0] for r in rows]
    if len(set(keys)) != len(keys):
        raise ValueError('termes.tsv: a key appears twice')
    return rows


def termes_files(rows):
    header = f'''#pragma once

#include <QString>

#include <vector>

namespace brivo {{

// One explained term: a plain paraphrase, its proper name and one or two sentences.
struct DonneesTerme {{
    QString cle;
    QString libelleCourt;
    QString titre;
    QString texte;
}};

// The glossary, in stored order ({len(rows)} terms).
[[nodiscard]] const std::vector<DonneesTerme> &termes();

}}  // namespace brivo
'''
    entries = ''.join('        {' + ', '.join(cstr(c) for c in row) + '},\n' for row in rows)
    source = f'''// The glossary of business terms: key, short label, title and explanation. Data only.
#include "design/generated/termes_table.h"

namespace brivo {{

const std::vector<DonneesTerme> &termes()
{{
    static const std::vector<DonneesTerme> table{{
{entries}    }};
    return table;
}}

}}  // namespace brivo
'''
    return {'termes_table.h': header, 'termes_table.cpp': source}


def read_tuiles():
    with open(os.path.join(HERE, 'tuiles.json'), encoding='utf-8') as f:
        data = json.load(f)
    keys = [t['cle'] for t in data['tuiles']]
    if len(set(keys)) != len(keys):
        raise ValueError('tuiles.json: a tile key appears twice')
    for t in data['tuiles']:
        unknown = set(t) - {'cle', 'haut', 'bas', 'trace', 'retraits', 'ajouts', 'genre'}
        if unknown:
            raise ValueError(f'tuiles.json: {t["cle"]}: unknown fields {sorted(unknown)}')
        if 'trace' in t and 'genre' in t:
            raise ValueError(f'tuiles.json: {t["cle"]}: a tile has an own glyph or a kind, not both')
        if ('retraits' in t or 'ajouts' in t) and 'trace' not in t:
            raise ValueError(f'tuiles.json: {t["cle"]}: cut-outs and additions need a trace')
    return data['tuiles'], data['alias']


def path_list(paths):
    return '{' + ', '.join(cstr(p) for p in paths) + '}'


def tile_value(t):
    colours = f'{argb(t["haut"])}, {argb(t["bas"])}'
    if 'trace' in t:
        args = [colours, cstr(t['trace'])]
        if 'retraits' in t or 'ajouts' in t:
            args.append(path_list(t.get('retraits', [])))
        if 'ajouts' in t:
            args.append(path_list(t['ajouts']))
        return 'g(' + ', '.join(args) + ')'
    if 'genre' in t:
        return f'k({colours}, {cstr(t["genre"])})'
    return f't({colours})'


def tuiles_files(tiles, aliases):
    header = f'''#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace brivo {{

// The glyph a tile carries itself: 24-unit path data, filled even-odd, with cut-outs removed
// and additions united.
struct DonneesGlyphe {{
    QString trace;
    std::vector<QString> retraits;
    std::vector<QString> ajouts;
}};

// The look of one module tile: its gradient (32-bit ARGB), its own glyph and its kind
// ("" glyph tile, "calendrier" date tile, "orbe" AI orb tile).
struct DonneesTuile {{
    unsigned int haut = 0xFFB4B4BC;
    unsigned int bas = 0xFF6E6E78;
    std::optional<DonneesGlyphe> glyphe;
    QString genre;
}};

// The tile table, in its order ({len(tiles)} keys).
[[nodiscard]] const std::vector<std::pair<QString, DonneesTuile>> &tuilesTable();
// Module key → glyph key of the icon table, for tiles whose glyph is named differently.
[[nodiscard]] const std::vector<std::pair<QString, QString>> &aliasTuiles();

}}  // namespace brivo
'''
    tile_lines = ''.join(f'        {{{cstr(t["cle"])}, {tile_value(t)}}},\n' for t in tiles)
    alias_lines = ''.join(f'        {{{cstr(a)}, {cstr(b)}}},\n' for a, b in aliases)
    source = f'''// Module tile table: colours, own glyphs and kinds, and the glyph aliases. Data only.
#include "design/generated/tuiles_table.h"

namespace brivo {{

namespace {{

DonneesTuile t(unsigned int haut, unsigned int bas)
{{
    return DonneesTuile{{haut, bas, std::nullopt, QString()}};
}}

DonneesTuile g(unsigned int haut, unsigned int bas, const char *trace,
               std::vector<const char *> retraits = {{}}, std::vector<const char *> ajouts = {{}})
{{
    DonneesGlyphe glyphe{{QString::fromLatin1(trace), {{}}, {{}}}};
    for (const char *r : retraits)
        glyphe.retraits.push_back(QString::fromLatin1(r));
    for (const char *a : ajouts)
        glyphe.ajouts.push_back(QString::fromLatin1(a));
    return DonneesTuile{{haut, bas, std::move(glyphe), QString()}};
}}

DonneesTuile k(unsigned int haut, unsigned int bas, const char *genre)
{{
    return DonneesTuile{{haut, bas, std::nullopt, QString::fromLatin1(genre)}};
}}

}}  // namespace

const std::vector<std::pair<QString, DonneesTuile>> &tuilesTable()
{{
    static const std::vector<std::pair<QString, DonneesTuile>> table{{
{tile_lines}    }};
    return table;
}}

const std::vector<std::pair<QString, QString>> &aliasTuiles()
{{
    static const std::vector<std::pair<QString, QString>> table{{
{alias_lines}    }};
    return table;
}}

}}  // namespace brivo
'''
    return {'tuiles_table.h': header, 'tuiles_table.cpp': source}


def main(argv):
    check = argv[1:] == ['--check']
    if argv[1:] and not check:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        files = termes_files(read_termes())
        files.update(tuiles_files(*read_tuiles()))
    except (ValueError, KeyError, json.JSONDecodeError) as e:
        print(f'generate_tables: {e}', file=sys.stderr)
        return 1
    stale = []
    for name, text in files.items():
        path = os.path.join(HERE, name)
        current = None
        if os.path.exists(path):
            with open(path, encoding='utf-8', newline='') as f:
                current = f.read()
        if current == text:
            continue
        stale.append(name)
        if not check:
            with open(path, 'w', encoding='utf-8', newline='') as f:
                f.write(text)
    if check and stale:
        print('generate_tables: out of date with their data: ' + ', '.join(stale)
              + ' (run src/design/generated/generate_tables.py)', file=sys.stderr)
        return 1
    if not check:
        print('generate_tables: ' + (', '.join(stale) + ' written' if stale else 'up to date'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
