#!/usr/bin/env bash
# The layers of the source tree: a folder may include only folders at or
# below its own place in LAYERS (lowest first). Run from anywhere; checks the
# repository it lives in. Prints every upward include and fails if there is
# one. tests/, fuzz/ and bench/ may include anything.
#
# The one declared exception: core/SimState.h gathers every subsystem's field
# group, so it may include any "<folder>/<Name>State.h".
set -euo pipefail
cd "$(dirname "$0")/.."

# Lowest first. A folder not listed here fails the check, so that a new
# folder gets its place on purpose. Keep DESIGN.md's picture the same.
LAYERS=(
  src/platform          # ground: the platform interface, Surface, font, cues, ports
  src/image             # ground: PNG read and write (libpng)
  src/core              # ground: SimState, Game, the run events, formatters
  src/assessment        # rules: the ledger of points, the report's judgement
  src/dynamics          # rules: traction and motion
  src/route             # rules: route tables, services, allocation (reads traction types)
  src/operations        # rules: signals, stops, timekeeping
  src/shell             # screens: graphics, message line, mouse, options
  src/display           # screens: the cab, briefing, selection of the run
  src/savegame          # screens: saved games and their dialogs
  src/settings          # game's top: the ini reader and desktop settings
  src/controls          # game's top: keys and controllers to commands
  src/game              # game's top: the main program
  src/recorder          # additions
  src/coach
  src/chart             # draws the coach's plan beside the run
  src/debrief
  src/lessons
  src/announce
  backends/headless     # backends: each one way to a screen, keys and sound
  backends/sdl
  backends/speech
  backends/web
  backends
  app/desktop           # programs: each one main()
  app/runner
  app/web
)

rank_of() { # folder -> rank, or nothing
  local i
  for i in "${!LAYERS[@]}"; do
    if [[ "${LAYERS[$i]}" == "$1" ]]; then
      echo "$i"
      return
    fi
  done
}

# The layer folder a path lies in: the longest entry of LAYERS it starts with.
folder_of() {
  local path="$1" best="" f
  for f in "${LAYERS[@]}"; do
    if [[ "$path" == "$f" || "$path" == "$f"/* ]] && ((${#f} > ${#best})); then best="$f"; fi
  done
  echo "$best"
}

upward=0
unknown=0
while IFS= read -r file; do
  from="$(folder_of "$file")"
  if [[ -z "$from" ]]; then
    echo "check-layers: $file: its folder has no place in the layers" >&2
    unknown=$((unknown + 1))
    continue
  fi
  from_rank="$(rank_of "$from")"
  while IFS= read -r hit; do
    line="${hit%%:*}"
    inc="${hit#*:}"
    inc="${inc#*\"}"
    inc="${inc%%\"*}"
    # Includes name paths under src/, or from the top (backends/, app/).
    target=""
    if [[ -e "src/$inc" ]]; then target="$(folder_of "src/$inc")"; fi
    if [[ -z "$target" && "$inc" == */* && -e "$inc" ]]; then target="$(folder_of "$inc")"; fi
    [[ -z "$target" ]] && continue # a generated or system header
    to_rank="$(rank_of "$target")"
    if ((to_rank > from_rank)); then
      if [[ "$file" == src/core/SimState.h && "$inc" =~ ^[a-z]+/[A-Za-z]*State\.h$ ]]; then
        continue
      fi
      echo "$file:$line: includes $inc ($from includes $target, which is above it)"
      upward=$((upward + 1))
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
done < <(find src backends app -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.hpp' \) 2>/dev/null | sort)

if ((upward > 0 || unknown > 0)); then
  echo "check-layers: $upward upward include(s), $unknown file(s) outside the layers" >&2
  exit 1
fi
echo "check-layers: every include goes down or across"
