#!/usr/bin/env bash
# CI, as root: what a newcomer on a fresh machine meets, short of a new
# machine. scripts/install-deps.sh as a user with passwordless sudo and no
# terminal (everything installed already, and with packages missing, through
# a stand-in apt-get that records what it was given); as a user sudo refuses;
# with no sudo at all; and the README's Installing block in a root shell
# without sudo. Takes seconds; leaves the machine as it found it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "ci-fresh-machine: run as root (it makes users)"; exit 1; }
root="$(pwd -P)"
work="$(mktemp -d)"
chmod 755 "$work"
users=()
cleanup() {
  for u in "${users[@]}"; do
    userdel -r "$u" >/dev/null 2>&1 || true
    rm -f "/etc/sudoers.d/$u"
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "ci-fresh-machine: $*"; exit 1; }

# The script alone, where the users can read it (the checkout may be in /root).
cp scripts/install-deps.sh "$work/install-deps.sh"
chmod 755 "$work/install-deps.sh"

# as_user USER COMMAND...: a login-like environment, no terminal, stdin empty.
as_user() {
  local user="$1"
  shift
  timeout 120 setsid runuser -u "$user" -- env -i HOME="/home/$user" PATH="${USER_PATH:-/usr/bin:/bin}" \
    LANG=C.UTF-8 "$@" </dev/null
}
make_user() {
  useradd -m -s /bin/bash "$1"
  users+=("$1")
}

echo "== a user with passwordless sudo, no terminal, everything installed"
make_user vkfresh
echo "vkfresh ALL=(ALL) NOPASSWD: ALL" >"/etc/sudoers.d/vkfresh"
chmod 440 /etc/sudoers.d/vkfresh
out="$(as_user vkfresh "$work/install-deps.sh" --tests 2>&1)" || fail "install-deps failed: $out"
[ -z "$out" ] || fail "install-deps said something with nothing to do: $out"

echo "== the same user with packages missing: what reaches apt-get through sudo"
# A dpkg-query on the user's PATH that finds nothing installed, and, through
# sudo's own search path for this user only, an apt-get that records its
# user, its environment's frontend and its arguments.
mkdir -p "$work/user-bin" "$work/root-bin"
printf '#!/bin/sh\nexit 1\n' >"$work/user-bin/dpkg-query"
cat >"$work/root-bin/apt-get" <<EOF
#!/bin/sh
echo "uid=\$(id -u) frontend=\${DEBIAN_FRONTEND:-unset} \$*" >>"$work/apt-calls"
EOF
chmod 755 "$work/user-bin/dpkg-query" "$work/root-bin/apt-get"
echo "Defaults:vkfresh secure_path=\"$work/root-bin:/usr/sbin:/usr/bin:/sbin:/bin\"" >>/etc/sudoers.d/vkfresh
out="$(USER_PATH="$work/user-bin:/usr/bin:/bin" as_user vkfresh "$work/install-deps.sh" 2>&1)" ||
  fail "install-deps failed with apt-get stood in: $out"
echo "$out"
[ "$(wc -l <<<"$out")" -eq 1 ] || fail "more than one line of output"
grep -q '^uid=0 frontend=noninteractive update' "$work/apt-calls" || fail "apt-get update: $(cat "$work/apt-calls")"
grep -q '^uid=0 frontend=noninteractive install -y .*--no-install-recommends .*libsdl2-dev' "$work/apt-calls" ||
  fail "apt-get install did not get the noninteractive frontend as root: $(cat "$work/apt-calls")"
# The player's set leaves the test tools out; --tests adds them.
grep -q 'libgtest-dev' "$work/apt-calls" && fail "the play set asked for the test packages"
: >"$work/apt-calls"
USER_PATH="$work/user-bin:/usr/bin:/bin" as_user vkfresh "$work/install-deps.sh" --tests >/dev/null 2>&1 ||
  fail "install-deps --tests failed with apt-get stood in"
grep -q '^uid=0 frontend=noninteractive install .*libsdl2-dev.*libgtest-dev' "$work/apt-calls" ||
  fail "--tests did not ask for both sets: $(cat "$work/apt-calls")"

echo "== a user sudo refuses"
make_user vkplain
set +e
out="$(USER_PATH="$work/user-bin:/usr/bin:/bin" as_user vkplain "$work/install-deps.sh" 2>&1)"
status=$?
set -e
echo "$out"
[ $status -eq 1 ] || fail "exit $status, not 1"
grep -q "sudo refused" <<<"$out" || fail "no word that sudo refused"
grep -q "run it once as root" <<<"$out" || fail "no hint to run it as root"

echo "== no sudo at all"
mkdir "$work/no-sudo"
for f in /usr/bin/* /bin/*; do
  name="$(basename "$f")"
  [ "$name" = sudo ] || [ -e "$work/no-sudo/$name" ] || ln -s "$f" "$work/no-sudo/$name"
done
set +e
out="$(USER_PATH="$work/user-bin:$work/no-sudo" as_user vkplain "$work/install-deps.sh" 2>&1)"
status=$?
set -e
echo "$out"
[ $status -eq 1 ] || fail "exit $status, not 1"
grep -q "sudo is not installed" <<<"$out" || fail "no word that sudo is missing"
grep -q "run it once as root" <<<"$out" || fail "no hint to run it as root"

echo "== scripts/play.sh plays outside the source tree"
# The game starts on SDL's invisible driver and is stopped after a few
# seconds: by then it has made its recording where it plays.
play() { (cd "$1" && HOME="$work/home" XDG_DATA_HOME="$work/data" SDL_VIDEODRIVER=offscreen \
  SDL_AUDIODRIVER=dummy timeout 8 "$root/scripts/play.sh" >>"$work/play.log" 2>&1) || true; }
mkdir -p "$work/home" "$work/elsewhere"
untracked() { git -C "$root" status --porcelain --untracked-files=all -- . ':!build' | sort; }
before="$(untracked)"
play "$root"
[ "$(untracked)" = "$before" ] || fail "play.sh left files in the source tree: $(comm -13 <(echo "$before") <(untracked))"
[ -f "$work/data/velkrane/VLRP.REC" ] || { cat "$work/play.log"; fail "play.sh from the checkout did not play in the data folder"; }
play "$work/elsewhere"
[ -f "$work/elsewhere/VLRP.REC" ] || { cat "$work/play.log"; fail "play.sh did not play in the folder it was started from"; }

echo "== the README's Installing block in a root shell without sudo"
# Its first command block, as written, with sudo out of reach.
block="$(awk '/^## Installing/{on=1} on && /^```sh/{inb=1; next} inb && /^```/{exit} inb' README.md)"
grep -q 'apt-get install ./build/release/velkrane_' <<<"$block" || fail "no package install in the block"
installed=""
trap 'if [ -n "$installed" ]; then dpkg -P velkrane >/dev/null 2>&1 || true; fi; cleanup' EXIT
# A sudo that is not there, in front of the usual PATH (so that the build
# records the real compilers' paths).
mkdir "$work/gone"
printf '#!/bin/sh\necho "sudo: command not found" >&2\nexit 127\n' >"$work/gone/sudo"
chmod 755 "$work/gone/sudo"
(cd "$root" && PATH="$work/gone:$PATH" bash -euo pipefail -c "$block") >"$work/block.log" 2>&1 ||
  { tail -n 20 "$work/block.log"; fail "the README's install block failed in a root shell without sudo"; }
installed=1
dpkg-query -W -f='${Status}' velkrane | grep -q "install ok installed" || fail "the package is not installed"
echo "fresh-machine checks passed"
