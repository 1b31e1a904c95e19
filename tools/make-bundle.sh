#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the self-contained bundle for Linux systems without Qt or apt (a Steam Deck's SteamOS):
#   tools/make-bundle.sh BUILD_DIR QT_PLUGIN_DIR OUTPUT.tar.gz RELEASE_DATE [QT_TRANSLATIONS_DIR]
# The tarball holds both programs, the Qt libraries and the plugins they load (xcb, wayland,
# offscreen), the libraries those need that a desktop system may lack, the font, and launchers;
# every library is found through $ORIGIN-relative paths. What every desktop has, and what must
# come from the system to match its drivers and fonts (C library, C++ runtime, OpenGL/EGL, X11
# and Wayland client libraries, fontconfig, freetype), stays out.
set -euo pipefail

build=$1 qt_plugins=$2 output=$3 release_date=$4 qt_translations=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
# Every file dated by the sources (cmake/SourceDate.cmake has the same rule).
epoch=${SOURCE_DATE_EPOCH:-}
if [ -z "$epoch" ] && [ -e "$here/../.git" ]; then
    epoch=$(git -C "$here/.." log -1 --format=%ct 2>/dev/null || true)
fi
[ -n "$epoch" ] || epoch=$(date -u -d "$release_date 12:00" +%s)
name=$(basename "$output" .tar.gz)
command -v patchelf >/dev/null || { echo "make-bundle: patchelf is missing (Debian package patchelf)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/$name
# The man pages name the documents as they lie in the bundle, wherever it is unpacked.
VELTRIX_MAN_DOCS="the bundle's share/doc/veltrix" \
    cmake --install "$build" --prefix "$root" --strip >/dev/null
rm -r "$root/share/lintian" # for the Debian package only
# Debian's changelog names the package's maintainer, whom the install takes from the
# environment: the bundle is no Debian package, and the same whoever makes it.
rm -f "$root/share/doc/veltrix/changelog.gz"

plugins=(platforms/libqxcb.so platforms/libqwayland-generic.so platforms/libqwayland-egl.so
         platforms/libqoffscreen.so
         wayland-shell-integration/libxdg-shell.so wayland-decoration-client/libbradient.so
         wayland-graphics-integration-client/libqt-plugin-wayland-egl.so
         xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so
         platforminputcontexts/libcomposeplatforminputcontextplugin.so)
for p in "${plugins[@]}"; do
    if [ -f "$qt_plugins/$p" ]; then
        install -D -m 644 "$qt_plugins/$p" "$root/plugins/$p"
    else
        case $p in
        *wayland*) echo "make-bundle: $p not found (qt6-wayland is not installed): left out" >&2 ;;
        *) echo "make-bundle: $qt_plugins/$p is missing" >&2; exit 1 ;;
        esac
    fi
done

system_lib() {
    case $1 in
    ld-linux*|libc.so*|libm.so*|libdl.so*|libpthread.so*|librt.so*|libresolv.so*|libutil.so*) ;;
    libstdc++.so*|libgcc_s.so*) ;;
    libGL.so*|libEGL.so*|libGLX.so*|libOpenGL.so*|libGLdispatch.so*|libgbm.so*|libdrm.so*) ;;
    libX11.so*|libX11-xcb.so*|libxcb.so.1|libXau.so*|libXdmcp.so*) ;;
    libwayland-client.so*|libwayland-cursor.so*|libwayland-egl.so*) ;;
    libfontconfig.so*|libfreetype.so*|libexpat.so*|libz.so*) ;;
    *) return 1 ;;
    esac
}

# Every library the programs and plugins load, but the system's own.
mkdir -p "$root/lib"
mapfile -t elves < <(find "$root/bin" "$root/libexec" "$root/plugins" -type f)
shipped=$work/shipped # "<file in the bundle> <file it came from>", for the notices
for p in "${plugins[@]}"; do
    [ -f "$root/plugins/$p" ] && echo "plugins/$p $qt_plugins/$p"
done >"$shipped"
for elf in "${elves[@]}"; do
    ldd "$elf" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }'
done | sort -u | while read -r soname path; do
    if ! system_lib "$soname"; then
        cp -L "$path" "$root/lib/$soname"
        chmod 644 "$root/lib/$soname"
        echo "lib/$soname $path" >>"$shipped"
    fi
done
strip --strip-unneeded "$root"/lib/*.so* "$root"/plugins/*/*.so

for f in "$root"/bin/*; do patchelf --set-rpath '$ORIGIN/../lib' "$f"; done
# veltrix-cli starts libexec/veltrix/veltrix-cli-qt for the commands that need Qt.
for f in "$root"/libexec/veltrix/*; do patchelf --set-rpath '$ORIGIN/../../lib' "$f"; done
for f in "$root"/lib/*; do patchelf --set-rpath '$ORIGIN' "$f"; done
for f in "$root"/plugins/*/*.so; do patchelf --set-rpath '$ORIGIN/../../lib' "$f"; done

# Qt's own texts in the user's language (Debian's qt6-translations-l10n), where qt.conf's
# prefix puts them.
if compgen -G "$qt_translations/qtbase_*.qm" >/dev/null; then
    install -d "$root/translations"
    install -m 644 "$qt_translations"/qtbase_*.qm "$root/translations/"
else
    echo "make-bundle: no qtbase_*.qm in \"$qt_translations\" (qt6-translations-l10n is not installed): Qt's dialogs stay in English" >&2
fi

# Qt looks for its plugins beside the program, not where Debian keeps them.
printf '[Paths]\nPrefix = ..\nPlugins = plugins\n' > "$root/bin/qt.conf"

# The window's font, found through the system's font configuration plus our folder.
fonts=/usr/share/fonts/truetype/liberation2
mkdir -p "$root/share/fonts"
cp "$fonts"/LiberationSans-Regular.ttf "$fonts"/LiberationSans-Bold.ttf "$root/share/fonts/"
cp /usr/share/doc/fonts-liberation2/copyright "$root/share/fonts/LICENSE.fonts-liberation2"
cat > "$root/share/fonts/fonts.conf" <<'CONF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <dir prefix="relative">.</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
CONF

# The newest C library the programs and libraries ask for: the system must have at least that.
glibc=$(find "$root/bin" "$root/lib" "$root/plugins" -type f \( -name '*.so*' -o -perm -u+x \) \
            -exec objdump -T {} + 2>/dev/null | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' |
            sort -uV | tail -n1)
[ -n "$glibc" ] || { echo "make-bundle: no GLIBC version found in the programs" >&2; exit 1; }
for program in veltrix veltrix-cli; do
    cat > "$root/$program" <<LAUNCHER
#!/bin/sh
# Starts $program from this folder, wherever it was unpacked.
# Built against glibc $glibc: on an older one the loader would only name a missing symbol.
need=$glibc
have=\$(getconf GNU_LIBC_VERSION 2>/dev/null | sed -n 's/^glibc //p')
if [ -n "\$have" ] && [ "\$(printf '%s\\n%s\\n' "\$need" "\$have" | sort -V | head -n1)" != "\$need" ]; then
    echo "$program: this bundle needs glibc \$need or later; this system has glibc \$have." >&2
    echo "Build Veltrix from its source there instead (README.md of veltrix-VERSION-source.tar.gz)." >&2
    exit 1
fi
here=\$(dirname "\$(readlink -f "\$0")")
export FONTCONFIG_FILE="\$here/share/fonts/fonts.conf"
# Plugins of the system's Qt, another version, must not be mixed in (bin/qt.conf names ours).
unset QT_PLUGIN_PATH QT_QPA_PLATFORM_PLUGIN_PATH
exec "\$here/bin/$program" "\$@"
LAUNCHER
    chmod 755 "$root/$program"
done

# The menu entry, for desktops that list what is under ~/.local/share (SteamOS's Desktop Mode).
# The bundle's own desktop entry names the program only, as an installed one does; the script
# writes a copy that starts this folder's launcher, wherever the folder is.
entries=("$root"/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] || { echo "make-bundle: wanted one desktop entry, found: ${entries[*]}" >&2; exit 1; }
app_id=$(basename "${entries[0]}" .desktop)
for script in install-menu-entry remove-menu-entry; do
    sed "s/@APP_ID@/$app_id/g" "$(dirname "$0")/bundle/$script" > "$root/$script"
    chmod 755 "$root/$script"
done

# The notices of what the bundle holds besides Veltrix: each shipped file's Debian package, with
# that package's copyright file (the licence and the holders' notices), and the source package
# it was built from, which Debian keeps (apt-get source).
licenses=$root/licenses
mkdir -p "$licenses"
for qm in "$root"/translations/*.qm; do
    [ -e "$qm" ] && echo "translations/$(basename "$qm") $qt_translations/$(basename "$qm")" >>"$shipped"
done
echo "share/fonts/LiberationSans-Regular.ttf $fonts/LiberationSans-Regular.ttf" >>"$shipped"
echo "share/fonts/LiberationSans-Bold.ttf $fonts/LiberationSans-Bold.ttf" >>"$shipped"
{
    echo "What this folder holds besides Veltrix, by the Debian package each file comes from."
    echo "licenses/PACKAGE.copyright is that package's copyright file: its licence and notices."
    echo "The source of each is Debian's source package named here: apt-get source NAME=VERSION."
    echo
    sort "$shipped" | while read -r file from; do
        # dpkg knows a file by the path its package gives, which with /lib a link to /usr/lib
        # may be either.
        real=$(readlink -f "$from") pkg=
        for path in "$real" "${real#/usr}" "$from" "${from#/usr}"; do
            pkg=$(dpkg-query -S "$path" 2>/dev/null | head -n1 | cut -d: -f1) || true
            [ -n "$pkg" ] && break
        done
        if [ -z "$pkg" ]; then
            echo "make-bundle: no Debian package holds $real ($file): its licence is unknown" >&2
            exit 1
        fi
        if [ ! -f "$licenses/$pkg.copyright" ]; then
            cp "/usr/share/doc/$pkg/copyright" "$licenses/$pkg.copyright" || {
                echo "make-bundle: $pkg has no /usr/share/doc/$pkg/copyright" >&2
                exit 1
            }
        fi
        source=$(dpkg-query -W -f='${source:Package} ${source:Version}' "$pkg")
        printf '%s  %s  (source: %s)\n' "$file" "$pkg" "$source"
    done
} >"$licenses/README"
cp "$(dirname "$0")/../LICENSE" "$root/LICENSE"
cat > "$root/README" <<'TEXT'
Veltrix, the pilot profile editor for Halvorn, with everything it needs but the system's own
graphics and font libraries. It needs glibc GLIBC_MINIMUM or later (Debian 12, Ubuntu 22.04,
SteamOS 3); the launchers say so on an older system. Unpack it anywhere (on a Steam Deck, in Desktop Mode, e.g. in
~/Applications) and start:

    ./veltrix [FILES...]      the editor
    ./veltrix-cli --help      the command-line companion

On a Steam Deck, "Add a Non-Steam Game" with the file veltrix starts it from Game Mode too.
For the desktop's menu (with the icon, and file managers offering the editor for profiles):

    ./install-menu-entry      writes them under ~/.local/share, starting this folder's veltrix
    ./remove-menu-entry       takes them away again (run it before deleting the folder)

The man pages are under share/man (man -l share/man/man1/veltrix.1.gz).

Veltrix is free software under the GNU GPL, version 3 or later (LICENSE). It comes with Qt, under
the GNU LGPL version 3, and the other libraries in lib/ and plugins/, each under its own licence:
licenses/README names them, their notices and their Debian source packages; lib/ holds them as
shared libraries, which may be replaced by others built from that source. The source of Veltrix
is the veltrix-VERSION-source.tar.gz beside this bundle where it was published.
TEXT
version=${name#veltrix-}
version=${version%-*}
sed -i -e "s/GLIBC_MINIMUM/$glibc/" -e "s/veltrix-VERSION-source/veltrix-$version-source/" \
    "$root/README" "$root/veltrix" "$root/veltrix-cli"

tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$name" |
    gzip -9 -n >"$output.part"
mv "$output.part" "$output"
echo "$output: $(du -h "$output" | cut -f1)"
