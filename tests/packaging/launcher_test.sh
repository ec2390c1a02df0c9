#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher in a throw-away installation whose program only notes where it was started:
# the working folder, the word-list link it makes or leaves alone, a missing HOME, and
# failures shown in a dialog.
#   launcher_test.sh LAUNCHER
set -u
launcher=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
check() { # description, then a command that must succeed
    what=$1
    shift
    if "$@"; then
        echo "ok: $what"
    else
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

# An installation: bin/ with the launcher and a program that writes down its working folder
# and the word lists it sees, share/quorvel/quorvel_res with one word list.
install_into() {
    mkdir -p "$1/bin" "$1/share/quorvel/quorvel_res"
    cp "$launcher" "$1/bin/quorvel-launcher"
    cat >"$1/bin/quorvel" <<'EOF'
#!/bin/sh
{ pwd; readlink -f quorvel_res; ls quorvel_res/; } >"$STARTED"
EOF
    chmod +x "$1/bin/quorvel" "$1/bin/quorvel-launcher"
    echo words >"$1/share/quorvel/quorvel_res/english5k.txt"
}
prefix=$tmp/prefix
install_into "$prefix"
words=$prefix/share/quorvel/quorvel_res

# Stand-ins for the dialog program and the account data base.
stubs=$tmp/stubs
mkdir -p "$stubs"
cat >"$stubs/zenity" <<'EOF'
#!/bin/sh
printf '%s\n' "$@" >"$DIALOG"
EOF
cat >"$stubs/getent" <<'EOF'
#!/bin/sh
[ "$1" = passwd ] && [ "$2" = "$(id -u)" ] && echo "candidate:x:$2:$2::$ACCOUNT_HOME:/bin/sh"
EOF
chmod +x "$stubs/zenity" "$stubs/getent"

# Runs a launcher with a clean environment plus the given assignments; its exit status is in
# $status, what it printed in $tmp/stderr.
launch() {
    exe=$1
    shift
    rm -f "$tmp/started" "$tmp/dialog"
    env -i PATH="$stubs:/usr/bin:/bin" STARTED="$tmp/started" DIALOG="$tmp/dialog" \
        ACCOUNT_HOME="$tmp/account" DISPLAY=:99 "$@" "$exe" 2>"$tmp/stderr"
    status=$?
}
started_in() { [ -f "$tmp/started" ] && [ "$(sed -n 1p "$tmp/started")" = "$1" ]; }
sees_words() { [ "$(sed -n 2p "$tmp/started")" = "$1" ]; }
link_of() { [ "$(readlink "$1/.local/share/quorvel/quorvel_res")" = "$2" ]; }
shown() { [ "$status" -ne 0 ] && grep -q "$1" "$tmp/dialog" 2>/dev/null && grep -q "$1" "$tmp/stderr"; }

home=$tmp/home
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "an empty home gets the working folder" started_in "$home/.local/share/quorvel"
check "  with a link to the installed word lists" link_of "$home" "$words"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "the second start uses the same folder and link" link_of "$home" "$words"

ln -sfn /opt/old/share/quorvel/quorvel_res "$home/.local/share/quorvel/quorvel_res"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "a link left by an older installation is renewed" link_of "$home" "$words"

mkdir -p "$tmp/mywords"
echo mine >"$tmp/mywords/english5k.txt"
ln -sfn "$tmp/mywords" "$home/.local/share/quorvel/quorvel_res"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "the user's own link is kept" link_of "$home" "$tmp/mywords"
check "  and the program sees the user's word files" sees_words "$tmp/mywords"

rm "$home/.local/share/quorvel/quorvel_res"
mkdir "$home/.local/share/quorvel/quorvel_res"
echo mine >"$home/.local/share/quorvel/quorvel_res/english5k.txt"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "the user's own folder is kept" test ! -L "$home/.local/share/quorvel/quorvel_res"
check "  with its files" grep -qx mine "$home/.local/share/quorvel/quorvel_res/english5k.txt"

launch "$prefix/bin/quorvel-launcher"
check "without HOME, the account's home folder is used" started_in "$tmp/account/.local/share/quorvel"

launch "$prefix/bin/quorvel-launcher" HOME="$home" XDG_DATA_HOME="$tmp/data"
check "an absolute XDG_DATA_HOME holds the working folder" started_in "$tmp/data/quorvel"

# Failures.
broken=$tmp/broken
install_into "$broken"
rm -r "$broken/share"
launch "$broken/bin/quorvel-launcher" HOME="$home"
check "missing word lists are shown in a dialog" shown "the word lists are missing"
check "  and the program is not started" test ! -e "$tmp/started"

echo "not a folder" >"$tmp/file"
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/file"
check "a working folder that cannot be made is shown" shown "cannot create the working folder"

launch "$prefix/bin/quorvel-launcher" DISPLAY= HOME="$tmp/file"
check "without a display the failure is printed only" \
    sh -c "[ $status -ne 0 ] && [ ! -e '$tmp/dialog' ] && grep -q 'cannot create' '$tmp/stderr'"

if [ "$failures" -ne 0 ]; then
    echo "$failures launcher checks failed" >&2
    exit 1
fi
echo "launcher: all checks passed"
