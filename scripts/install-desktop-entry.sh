#!/usr/bin/env bash
# Installs vistrel.desktop for the current user so that vistrel:// URLs
# reach the application. Argument: the absolute path of the vistrel binary.
set -euo pipefail
BIN=${1:?path of the vistrel binary}
DATA=${XDG_DATA_HOME:-$HOME/.local/share}
# The Exec key quotes a path only when it must: simple launchers take its first word as is.
EXEC="$BIN"
case "$BIN" in
  *[!A-Za-z0-9/._+-]*) EXEC="\"$(printf '%s' "$BIN" | sed 's/[\\"`$]/\\&/g')\"" ;;
esac
# The value is a string, whose backslashes are written twice; a literal % is written %%
# (a single one starts a field code).
EXEC=${EXEC//\\/\\\\}
EXEC=${EXEC//%/%%}
mkdir -p "$DATA/applications"
cat > "$DATA/applications/vistrel.desktop" <<DESKTOP
[Desktop Entry]
Type=Application
Name=Vistrel
Comment=Screenshots, recordings and annotation
Exec=$EXEC %U
Icon=vistrel
Terminal=false
Categories=Graphics;
MimeType=x-scheme-handler/vistrel;
DESKTOP
if [ -f "$(dirname "$0")/../data/vistrel-mime.xml" ]; then
  mkdir -p "$DATA/mime/packages"
  cp "$(dirname "$0")/../data/vistrel-mime.xml" "$DATA/mime/packages/vistrel.xml"
  command -v update-mime-database >/dev/null && update-mime-database "$DATA/mime" >/dev/null 2>&1 || true
fi
command -v update-desktop-database >/dev/null && update-desktop-database "$DATA/applications" >/dev/null 2>&1 || true
command -v xdg-mime >/dev/null && xdg-mime default vistrel.desktop x-scheme-handler/vistrel >/dev/null 2>&1 || true
