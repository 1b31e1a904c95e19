#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the self-contained bundle for Linux systems without Qt or apt (a Steam Deck's SteamOS):
#   tools/make-bundle.sh BUILD_DIR QT_PLUGIN_DIR OUTPUT.tar.gz [QT_TRANSLATIONS_DIR]
# The tarball holds both programs, the Qt libraries and the plugins they load (xcb, wayland,
# offscreen), the libraries those need that a desktop system may lack, the font, and launchers;
# every library is found through $ORIGIN-relative paths. What every desktop has, and what must
# come from the system to match its drivers and fonts (C library, C++ runtime, OpenGL/EGL, X11
# and Wayland client libraries, fontconfig, freetype), stays out.
set -euo pipefail

build=$1 qt_plugins=$2 output=$3 qt_translations=${4:-}
name=$(basename "$output" .tar.gz)
command -v patchelf >/dev/null || { echo "make-bundle: patchelf is missing (Debian package patchelf)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/$name
# The man pages name the documents as they lie in the bundle, wherever it is unpacked.
VELTRIX_MAN_DOCS="the bundle's share/doc/veltrix" \
    cmake --install "$build" --prefix "$root" --strip >/dev/null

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
for elf in "${elves[@]}"; do
    ldd "$elf" | awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 }'
done | sort -u | while read -r soname path; do
    if ! system_lib "$soname"; then
        cp -L "$path" "$root/lib/$soname"
        chmod 644 "$root/lib/$soname"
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

for program in veltrix veltrix-cli; do
    cat > "$root/$program" <<LAUNCHER
#!/bin/sh
# Starts $program from this folder, wherever it was unpacked.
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

cp "$(dirname "$0")/../LICENSE" "$root/LICENSE"
cat > "$root/README" <<'TEXT'
Veltrix, the pilot profile editor for Halvorn, with everything it needs but the system's own
graphics and font libraries. Unpack it anywhere (on a Steam Deck, in Desktop Mode, e.g. in
~/Applications) and start:

    ./veltrix [FILES...]      the editor
    ./veltrix-cli --help      the command-line companion

On a Steam Deck, "Add a Non-Steam Game" with the file veltrix starts it from Game Mode too.
For the desktop's menu (with the icon, and file managers offering the editor for profiles):

    ./install-menu-entry      writes them under ~/.local/share, starting this folder's veltrix
    ./remove-menu-entry       takes them away again (run it before deleting the folder)

The man pages are under share/man (man -l share/man/man1/veltrix.1.gz).
TEXT

tar -C "$work" --sort=name --owner=0 --group=0 --numeric-owner --mtime=@0 -czf "$output.part" "$name"
mv "$output.part" "$output"
echo "$output: $(du -h "$output" | cut -f1)"
