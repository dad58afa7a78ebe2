#!/usr/bin/env bash
# Checks what an install holds beyond the programs: the desktop entry and the
# AppStream metadata validate without a remark, the checkout's LICENSE is the
# GPL's own text, the copyright file names every licence (the built-in font's too), and
# every picture the installed README shows is there beside it.
# Usage: scripts/check-package.sh PREFIX [PACKAGE.deb]
set -euo pipefail
prefix="$1"
deb="${2:-}"
doc="$prefix/share/doc/velkrane"
fail() { echo "package check: $*"; exit 1; }

for entry in "$prefix"/share/applications/*.desktop; do
  remarks="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate $entry: $remarks"
  [ -z "$remarks" ] || fail "desktop-file-validate $entry: $remarks"
done
for meta in "$prefix"/share/metainfo/*.metainfo.xml; do
  # Errors, warnings and infos all count; only the pedantic notes are allowed.
  remarks="$(appstreamcli validate --no-net --no-color "$meta" 2>&1)" || fail "appstreamcli validate $meta: $remarks"
  if grep -E '^[EWI]: ' <<<"$remarks"; then fail "appstreamcli validate $meta has remarks"; fi
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$meta" || fail "$meta: project_license is not GPL-3.0-or-later"
  grep -q '<metadata_license>CC0-1.0</metadata_license>' "$meta" || fail "$meta: metadata_license is not CC0-1.0"
  contact="$(sed -n 's:.*<update_contact>\(.*\)</update_contact>.*:\1:p' "$meta")"
  [[ "$contact" =~ ^[^@[:space:]]+@[^@[:space:]]+\.[a-z]+$ ]] || fail "$meta: no update_contact address"
  [[ "$contact" =~ (localhost|example\.|invalid) ]] && fail "$meta: placeholder contact $contact"
done

cmp -s "$(dirname "$0")/../LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the text of the GPL version 3"
copyright="$doc/copyright"
[ -f "$copyright" ] || fail "no $copyright"
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "$copyright is not in the machine-readable format"
grep -q '^License: GPL-3.0-or-later$' "$copyright" || fail "$copyright does not give the GPL"
grep -q 'Lat15-VGA8' "$copyright" || fail "$copyright does not name the built-in font"
grep -q '^License: public-domain$' "$copyright" || fail "$copyright does not give the font's licence"

# Pictures the README links to, relative to where it is installed.
grep -oE '!\[[^]]*\]\([^)]+\)' "$doc/README.md" | sed -E 's/.*\(([^)]+)\)/\1/' | while read -r picture; do
  [ -f "$doc/$picture" ] || fail "the installed README shows $picture, which is not installed"
done

if [ -n "$deb" ]; then
  maintainer="$(dpkg-deb -f "$deb" Maintainer)"
  [[ "$maintainer" =~ \<[^@[:space:]]+@[^@[:space:]]+\.[a-z]+\>$ ]] || fail "Maintainer without an address: $maintainer"
  [[ "$maintainer" =~ (localhost|example\.|invalid) ]] && fail "placeholder Maintainer: $maintainer"
  listing="$(dpkg-deb -c "$deb")"
  grep -q ' \./usr/share/doc/velkrane/copyright$' <<<"$listing" || fail "$deb has no copyright file"
fi
echo "package checks passed"
