#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The notices of what the Windows programs are made of, from their link maps.

Each program links Qt statically, and with it parts of the libraries Qt bundles, and the
runtime of the compiler. Which of them are really inside is what the linker's map says: the
archive members it took and the objects it loaded. Each of those has an owner:

- our own code (the build folder): LICENSE.txt;
- Qt's code (the static Qt's archives and objects): Qt, under the LGPL 3 (with the GPL 3 it
  builds on);
- a library Qt bundles (by its qt_attribution.json in Qt's source): the member is one of its
  files, or a Qt file that includes one of its files (TinyCBOR in qcborstreamreader.cpp);
- anything else, a Debian package (dpkg -S): its copyright file.

  notices.py make  OUT_DIR QT_PREFIX QT_SOURCE BUILD_DIR MAP...   writes OUT_DIR (licenses/)
  notices.py check OUT_DIR QT_PREFIX QT_SOURCE BUILD_DIR MAP...   fails (1) when something
                                                                   linked has no notice there

QT_SOURCE is the folder tools/windows/build.sh keeps beside the static Qt (files.txt,
includes.txt, notices/). Text is written with CR LF, for Notepad.
"""

import json
import os
import posixpath
import re
import subprocess
import sys

SOURCE_SUFFIXES = ('.c', '.cc', '.cpp', '.cxx')


def read_map(path):
    """The (archive or None, object) pairs the link took, from a GNU ld map."""
    taken = []
    section = None
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('Archive member included'):
                section = 'members'
                continue
            if line.startswith(('Discarded input sections', 'Memory Configuration',
                                'Allocating common symbols')):
                section = None
            if line.startswith('Linker script and memory map'):
                section = 'script'
                continue
            if section == 'members' and line and not line[0].isspace():
                m = re.match(r'^(.*\.a)\((.*)\)$', line)
                if m:
                    taken.append((m.group(1), m.group(2)))
            elif section == 'script' and line.startswith('LOAD '):
                target = line[5:].strip()
                if not target.endswith('.a') and target != 'dll stuff':
                    taken.append((None, target))
    return taken


class Components:
    """The libraries Qt bundles, by their attributions, and which files are theirs."""

    def __init__(self, qt_source):
        self.root = os.path.join(qt_source, 'notices')
        with open(os.path.join(qt_source, 'files.txt'), encoding='utf-8') as f:
            self.files = [line.rstrip('\n') for line in f if line.strip()]
        self.includes = {}
        with open(os.path.join(qt_source, 'includes.txt'), encoding='utf-8') as f:
            for line in f:
                parts = line.rstrip('\n').split(' ', 1)
                if len(parts) == 2:
                    self.includes.setdefault(parts[0], []).append(parts[1])
        self.by_basename = {}
        for path in self.files:
            self.by_basename.setdefault(posixpath.basename(path), []).append(path)
        self.entries = []
        self.owner = {}  # source file -> [entry index]
        for dirpath, _, names in sorted(os.walk(self.root)):
            if 'qt_attribution.json' not in names:
                continue
            json_path = os.path.join(dirpath, 'qt_attribution.json')
            rel_dir = os.path.relpath(dirpath, self.root).replace(os.sep, '/')
            with open(json_path, encoding='utf-8') as f:
                data = json.loads(f.read(), strict=False)
            for entry in data if isinstance(data, list) else [data]:
                self._add(rel_dir, entry)

    def _add(self, rel_dir, entry):
        if 'Files' in entry:
            wanted = {posixpath.normpath(posixpath.join(rel_dir, name))
                      for name in entry['Files'].split()}
            mine = [p for p in self.files if p in wanted]
        else:
            base = posixpath.normpath(posixpath.join(rel_dir, entry.get('Path', '.')))
            mine = [p for p in self.files if p == base or p.startswith(base + '/')]
        mine = [p for p in mine if not p.endswith('qt_attribution.json')]
        index = len(self.entries)
        entry = dict(entry, dir=rel_dir, files=mine,
                     compiled=any(p.endswith(SOURCE_SUFFIXES) for p in mine))
        self.entries.append(entry)
        for p in mine:
            self.owner.setdefault(p, []).append(index)

    def of_object(self, obj):
        """The entries an object file of Qt's build holds: its source's, and those of the
        files its source includes."""
        name = obj[:-len('.obj')] if obj.endswith('.obj') else obj
        found = set()
        for source in self.by_basename.get(posixpath.basename(name), []):
            found.update(self.owner.get(source, []))
            for included in self.includes.get(source, []):
                for path in self._resolve(source, included):
                    for index in self.owner.get(path, []):
                        e = self.entries[index]
                        # A header brings no code of a library that is compiled on its own.
                        if path.endswith(SOURCE_SUFFIXES) or not e['compiled']:
                            found.add(index)
        return found

    def _resolve(self, source, included):
        direct = posixpath.normpath(posixpath.join(posixpath.dirname(source), included))
        if direct in self.owner:
            return [direct]
        # Found through an include folder: any file of that name and tail.
        tail = '/' + included.lstrip('./')
        return [p for p in self.by_basename.get(posixpath.basename(included), [])
                if p.endswith(tail)]


_packages = {}


def debian_package(path):
    if path not in _packages:
        _packages[path] = _debian_package(path)
    return _packages[path]


def _debian_package(path):
    real = os.path.realpath(path)
    for candidate in (real, path, real.replace('/usr/lib/', '/lib/', 1)):
        out = subprocess.run(['dpkg-query', '-S', candidate], capture_output=True, text=True)
        if out.returncode == 0 and out.stdout:
            return out.stdout.split(':', 1)[0].strip()
    return None


def owners(maps, qt_prefix, build_dir, components):
    """{program: {owner key: description}}; owner keys: 'veltrix', 'qt', 'qt:<Id>',
    'debian:<package>'; and the objects no owner was found for."""
    qt_prefix = os.path.realpath(qt_prefix)
    build_dir = os.path.realpath(build_dir)
    result, unknown = {}, []
    for map_path in maps:
        program = os.path.basename(map_path)[:-len('.map')]
        found = {}
        map_dir = os.path.dirname(os.path.abspath(map_path))
        for archive, obj in read_map(map_path):
            where = archive or obj
            # The linker names our own files from the build folder it runs in.
            full = where if os.path.isabs(where) else os.path.join(build_dir, where)
            full = os.path.realpath(full)
            if full.startswith(build_dir + os.sep) or full.startswith(map_dir + os.sep):
                found['veltrix'] = 'Veltrix'
                continue
            if full.startswith(qt_prefix + os.sep):
                member = obj if archive else os.path.basename(obj)
                entries = components.of_object(member)
                bundled = archive and os.path.basename(archive).startswith('libQt6Bundled')
                if not bundled:
                    found['qt'] = 'Qt'
                if bundled and not entries:
                    unknown.append(f'{program}: {archive}({obj}): no attribution holds it')
                for index in entries:
                    e = components.entries[index]
                    found['qt:' + e['Id']] = e.get('Name', e['Id'])
                continue
            package = debian_package(os.path.realpath(archive) if archive else full)
            if package:
                found['debian:' + package] = package
            else:
                unknown.append(f'{program}: {where}: no Debian package holds it')
        result[program] = found
    return result, unknown


def crlf(text):
    return text.replace('\r\n', '\n').replace('\n', '\r\n')


def notice_file(key):
    kind, _, name = key.partition(':')
    if kind == 'veltrix':
        return None  # LICENSE.txt beside the programs
    if kind == 'qt' and not name:
        return 'Qt.txt'
    if kind == 'qt':
        return 'qt-' + name + '.txt'
    return 'debian-' + name + '.txt'


def read(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def qt_component_text(components, entry):
    lines = [entry.get('Name', entry['Id'])]
    lines.append('=' * len(lines[0]))
    for field in ('Version', 'Homepage', 'License', 'QtUsage'):
        if entry.get(field):
            lines.append(f'{field}: {entry[field]}')
    lines.append('')
    lines.append(entry.get('Copyright', '').strip())
    names = entry.get('LicenseFiles') or ([entry['LicenseFile']] if entry.get('LicenseFile') else [])
    for name in names:
        path = os.path.join(components.root, entry['dir'], name)
        lines += ['', '-' * 72, '', read(path).rstrip()]
    if not names:
        lines += ['', f'{entry.get("License", "")}: no licence text to reproduce.']
    return '\n'.join(lines) + '\n'


def qt_text(components, qt_source):
    dsc = [n for n in os.listdir(qt_source) if n.endswith('.dsc')]
    lines = ['Qt 6 (qtbase), built into the programs as static libraries',
             '===========================================================', '',
             'Copyright (C) The Qt Company Ltd. and other contributors.', '',
             'Qt is used under the GNU Lesser General Public License version 3 (below), which',
             'builds on the GNU General Public License version 3 (after it). Its corresponding',
             f'source is the Debian source package beside this release ({", ".join(dsc)} with',
             'its tarballs), built by qt-configure.txt; tools/windows/build.sh in the Veltrix',
             'source archive does all of it, and links the programs again against a Qt you',
             'changed (VELTRIX_QT_WINDOWS names its folder).', '']
    for name in ('LGPL-3.0-only.txt', 'GPL-3.0-only.txt'):
        lines += ['-' * 72, '', read(os.path.join(components.root, 'LICENSES', name)).rstrip(), '']
    return '\n'.join(lines)


def debian_text(package):
    path = f'/usr/share/doc/{package}/copyright'
    version = subprocess.run(['dpkg-query', '-W', '-f=${source:Package} ${source:Version}',
                              package], capture_output=True, text=True).stdout
    head = (f'{package}, from Debian (source package {version}): its copyright file, '
            f'{path}\n\n')
    return head + read(path)


def make(out_dir, qt_source, found, components):
    os.makedirs(out_dir, exist_ok=True)
    keys = sorted({k for program in found.values() for k in program})
    index = {components.entries[i]['Id']: components.entries[i]
             for i in range(len(components.entries))}
    for key in keys:
        name = notice_file(key)
        if not name:
            continue
        kind, _, what = key.partition(':')
        if kind == 'qt' and not what:
            text = qt_text(components, qt_source)
        elif kind == 'qt':
            text = qt_component_text(components, index[what])
        else:
            text = debian_text(what)
        with open(os.path.join(out_dir, name), 'w', encoding='utf-8', newline='') as f:
            f.write(crlf(text))
    lines = ['What the programs are made of, and the notice of each part',
             '===========================================================', '',
             'Worked out from the link maps of the programs: every part the linker took.',
             'Veltrix itself is under the GNU GPL, version 3 or later (LICENSE.txt).', '']
    for program in sorted(found):
        lines.append(program)
        for key in sorted(found[program]):
            name = notice_file(key) or 'LICENSE.txt (beside the programs)'
            lines.append(f'  {found[program][key]:<44} {name}')
        lines.append('')
    with open(os.path.join(out_dir, 'README.txt'), 'w', encoding='utf-8', newline='') as f:
        f.write(crlf('\n'.join(lines)))


def check(out_dir, found, unknown, components):
    problems = list(unknown)
    index = {e['Id']: e for e in components.entries}
    for program, keys in sorted(found.items()):
        for key in sorted(keys):
            name = notice_file(key)
            if not name:
                continue
            path = os.path.join(out_dir, name)
            if not os.path.isfile(path):
                problems.append(f'{program}: {keys[key]} is linked in, and {name} is missing')
                continue
            text = read(path).replace('\r\n', '\n')
            kind, _, what = key.partition(':')
            if kind == 'qt' and what:
                wanted = index[what].get('Copyright', '').strip().split('\n')[0].strip()
            elif kind == 'qt':
                wanted = 'GNU LESSER GENERAL PUBLIC LICENSE'
            else:
                wanted = read(f'/usr/share/doc/{what}/copyright').strip().split('\n')[0]
            if wanted and wanted not in text:
                problems.append(f'{program}: {name} lacks "{wanted}"')
    for problem in problems:
        print('notices: ' + problem, file=sys.stderr)
    return 1 if problems else 0


def main(argv):
    if len(argv) < 7 or argv[1] not in ('make', 'check'):
        print(__doc__, file=sys.stderr)
        return 2
    mode, out_dir, qt_prefix, qt_source, build_dir = argv[1:6]
    components = Components(qt_source)
    found, unknown = owners(argv[6:], qt_prefix, build_dir, components)
    if mode == 'make':
        if unknown:
            for problem in unknown:
                print('notices: ' + problem, file=sys.stderr)
            return 1
        make(out_dir, qt_source, found, components)
        return 0
    return check(out_dir, found, unknown, components)


if __name__ == '__main__':
    sys.exit(main(sys.argv))
