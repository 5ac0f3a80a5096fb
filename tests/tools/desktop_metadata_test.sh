#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop entry and the AppStream file as the build makes them: each
# text a menu or a software centre shows carries every catalogue's
# translation of it, and the files pass desktop-file-validate and
# appstreamcli validate where those are installed.
#   desktop_metadata_test.sh <the tree> <the build's data folder>
set -euo pipefail
tree=$1
desktop=$2/srsdiag.desktop
metainfos=("$2"/*.metainfo.xml)
metainfo=${metainfos[0]}
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}
for f in "$desktop" "$metainfo"; do
    [ -f "$f" ] || { echo "FAIL: the build made no $f" >&2; exit 1; }
done

# The translation of an English text in a catalogue, "" where it has none.
translation() {
    msggrep --msgid -F -e "$2" "$1" |
        msgexec -i - sh -c '[ "$MSGEXEC_MSGID" = "$0" ] && cat; true' "$2"
}
# The value of a key of a desktop file, or of an element of the metainfo in
# a language ("" for the English).
entry() { sed -n "s/^$2=//p" "$1"; }
element() {
    local lang=${3:+ xml:lang=\"$3\"}
    sed -n "s|^ *<$2$lang>\\(.*\\)</$2>$|\\1|p" "$1"
}

# file kind | key or element
rows=(
    "desktop Name"
    "desktop GenericName"
    "desktop Comment"
    "desktop Keywords"
    "metainfo name"
    "metainfo summary"
    "metainfo developer_name"
)
for po in "$tree"/po/*.po; do
    lang=$(basename "$po" .po)
    for row in "${rows[@]}"; do
        read -r kind key <<<"$row"
        if [ "$kind" = desktop ]; then
            english=$(entry "$tree/data/srsdiag.desktop.in" "$key")
            shown=$(entry "$desktop" "$key\\[$lang\\]")
            unchanged=$(entry "$desktop" "$key")
        else
            english=$(element "$tree/data/srsdiag.metainfo.xml.in" "$key")
            shown=$(element "$metainfo" "$key" "$lang")
            unchanged=$(element "$metainfo" "$key")
        fi
        wanted=$(translation "$po" "$english")
        [ -n "$english" ] || fail "$kind $key: the template has no English text"
        [ -n "$wanted" ] || fail "$kind $key: po/$lang.po does not translate '$english'"
        [ "$shown" = "$wanted" ] || fail "$kind $key in $lang: '$shown', po/$lang.po has '$wanted'"
        [ "$unchanged" = "$english" ] || fail "$kind $key: the English is '$unchanged'"
    done
done

if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] ||
        fail "desktop-file-validate: $out"
else
    echo "no desktop-file-validate: not validated" >&2
fi
if command -v appstreamcli >/dev/null; then
    out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1) ||
        fail "appstreamcli validate: $out"
else
    echo "no appstreamcli: not validated" >&2
fi
exit "$failed"
