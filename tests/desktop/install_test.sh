#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop finds there: the
# launcher entry and the AppStream metadata pass their validators, every icon size is in the
# hicolor theme, and the installed program plays from the content installed beside it.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
unset GLIMMET_CONTENT_DIR
cmake --install "$build" --prefix "$prefix" >/dev/null

desktop-file-validate "$prefix/share/applications/io.glimmet.Glimmet.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/io.glimmet.Glimmet.metainfo.xml"
for size in 16 24 32 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/io.glimmet.Glimmet.png"
    [[ -s "$icon" ]] || { echo "missing $icon"; exit 1; }
done

"$prefix/bin/glimmet" --headless --play-stage 1 --autoplay --log-level error \
    --data-dir "$prefix/data"

# The program reads the installed content, not the tree it was built from: without the
# installed stage file, stage 1 is missing and the message names the installed path.
rm "$prefix/share/glimmet/content/data/Map/default/1.txt"
set +e
output=$("$prefix/bin/glimmet" --headless --play-stage 1 --data-dir "$prefix/data" 2>&1)
code=$?
set -e
[[ $code -eq 2 && "$output" == *"$prefix/share/glimmet/content/data/Map/default/1.txt"* ]] || {
    echo "expected exit 2 naming the installed stage file, got $code: $output"
    exit 1
}
echo "installed and played from $prefix"
