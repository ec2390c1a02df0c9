#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The launcher in a throw-away installation whose program only notes where it was started:
# the working folder, the word-list link it makes or leaves alone, a missing HOME, failures
# shown in a dialog, the question whether to keep results, the class folder of the
# configuration files, and the report of the results.
#   launcher_test.sh LAUNCHER
set -u
launcher=$1
tmp=$(mktemp -d)
trap 'chmod -R u+w "$tmp"; rm -rf "$tmp"' EXIT
# Part of the run is as an unprivileged user, who must reach the installation and leave notes.
chmod 755 "$tmp"
out=$tmp/out
mkdir -m 1777 "$out"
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

# An installation: bin/ with the launcher, a program that writes down its working folder and
# the word lists it sees, and a report program that writes down its arguments and makes its
# page; share/quorvel/quorvel_res with one word list.
install_into() {
    mkdir -p "$1/bin" "$1/share/quorvel/quorvel_res"
    cp "$launcher" "$1/bin/quorvel-launcher"
    cat >"$1/bin/quorvel" <<'PROGRAM'
#!/bin/sh
{ pwd; readlink -f quorvel_res; ls quorvel_res/; } >"$STARTED"
PROGRAM
    cat >"$1/bin/quorvel-report" <<'REPORT'
#!/bin/sh
printf '%s\n' "$@" >"$REPORTED"
[ -z "${REPORT_FAILS:-}" ] || { echo "quorvel-report: $REPORT_FAILS" >&2; exit 1; }
[ "$1" = --html ] && echo '<html></html>' >"$2"
[ -z "${REPORT_SKIPS:-}" ] || { echo "quorvel-report: $REPORT_SKIPS" >&2; exit 1; }
REPORT
    chmod +x "$1/bin/quorvel" "$1/bin/quorvel-launcher" "$1/bin/quorvel-report"
    echo words >"$1/share/quorvel/quorvel_res/english5k.txt"
}
prefix=$tmp/prefix
install_into "$prefix"
words=$prefix/share/quorvel/quorvel_res

# Stand-ins for the dialog program (it answers $ANSWER: 0 yes, 1 no), the opener of files and
# the account data base.
stubs=$tmp/stubs
mkdir -p "$stubs"
cat >"$stubs/zenity" <<'DIALOG'
#!/bin/sh
printf '%s\n' "$@" >>"$DIALOG"
exit "${ANSWER:-1}"
DIALOG
cat >"$stubs/xdg-open" <<'OPEN'
#!/bin/sh
printf '%s\n' "$@" >"$OPENED"
OPEN
cat >"$stubs/getent" <<'GETENT'
#!/bin/sh
[ "$1" = passwd ] && [ "$2" = "$(id -u)" ] && echo "candidate:x:$2:$2::$ACCOUNT_HOME:/bin/sh"
GETENT
chmod +x "$stubs/zenity" "$stubs/xdg-open" "$stubs/getent"

# Runs a launcher with a clean environment plus the given assignments and the options in
# $options, as the user $as_user names (empty: as this one); its exit status is in $status,
# what it printed in $tmp/stdout and $tmp/stderr.
options=
as_user=
launch() {
    exe=$1
    shift
    rm -f "$out/started" "$out/dialog" "$out/reported" "$out/opened"
    # shellcheck disable=SC2086 # both are lists of words
    $as_user env -i PATH="$stubs:/usr/bin:/bin" STARTED="$out/started" DIALOG="$out/dialog" \
        REPORTED="$out/reported" OPENED="$out/opened" XDG_CONFIG_DIRS="$tmp/xdg" \
        ACCOUNT_HOME="$tmp/account" DISPLAY=:99 "$@" "$exe" $options \
        >"$tmp/stdout" 2>"$tmp/stderr"
    status=$?
}
started_in() { [ -f "$out/started" ] && [ "$(sed -n 1p "$out/started")" = "$1" ]; }
sees_words() { [ "$(sed -n 2p "$out/started")" = "$1" ]; }
link_of() { [ "$(readlink "$1/.local/share/quorvel/quorvel_res")" = "$2" ]; }
shown() { [ "$status" -ne 0 ] && grep -q "$1" "$out/dialog" 2>/dev/null && grep -q "$1" "$tmp/stderr"; }
not_started() { [ ! -e "$out/started" ]; }
asked() { grep -qx -- --question "$out/dialog" 2>/dev/null; }
not_asked() { ! asked; }
empty_file() { [ -f "$1" ] && [ ! -s "$1" ]; }
result_line="Tester: 500: 300: English 5K 4 3 2 1 0: 1"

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
check "  and the program is not started" not_started

echo "not a folder" >"$tmp/file"
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/file"
check "a working folder that cannot be made is shown" shown "cannot create the working folder"

launch "$prefix/bin/quorvel-launcher" DISPLAY= HOME="$tmp/file"
check "without a display the failure is printed only" \
    sh -c "[ $status -ne 0 ] && [ ! -e '$out/dialog' ] && grep -q 'cannot create' '$tmp/stderr'"

# Keeping results: asked once per folder, on a display, when there is no data file.
home=$tmp/rec
work=$home/.local/share/quorvel
launch "$prefix/bin/quorvel-launcher" HOME="$home" ANSWER=0
check "with no data file the launcher asks whether to keep results" asked
check "  naming the folder" grep -qF "$work" "$out/dialog"
check "  and yes makes an empty data file" empty_file "$work/quorvel_dat.txt"
check "  before the program starts there" started_in "$work"
launch "$prefix/bin/quorvel-launcher" HOME="$home" ANSWER=0
check "once the data file exists it asks no more" not_asked

home=$tmp/norec
work=$home/.local/share/quorvel
launch "$prefix/bin/quorvel-launcher" HOME="$home" ANSWER=1
check "no leaves recording off" test ! -e "$work/quorvel_dat.txt"
check "  and starts the program" started_in "$work"
launch "$prefix/bin/quorvel-launcher" HOME="$home" ANSWER=0
check "  it is remembered for the folder" not_asked
check "  which stays without a data file" test ! -e "$work/quorvel_dat.txt"
launch "$prefix/bin/quorvel-launcher" HOME="$home" XDG_DATA_HOME="$tmp/otherdata" ANSWER=1
check "another folder is asked about on its own" asked

options=--record
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "--record makes the data file after a no" empty_file "$work/quorvel_dat.txt"
check "  and forgets the no" sh -c "! grep -qx '$work' '$home/.local/state/quorvel/no-record'"
check "  without starting the program" sh -c "[ $status -eq 0 ] && [ ! -e '$out/started' ]"
echo "$result_line" >"$work/quorvel_dat.txt"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "--record leaves a data file's lines alone" grep -qx "$result_line" "$work/quorvel_dat.txt"
options=--no-record
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "--no-record refuses while the data file exists" \
    sh -c "[ $status -eq 1 ] && grep -q 'recording stays on' '$tmp/stderr'"
check "  and keeps the file" grep -qx "$result_line" "$work/quorvel_dat.txt"
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/norec2"
check "--no-record where there is no data file" sh -c "[ $status -eq 0 ] && [ ! -e '$out/started' ]"
options=
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/norec2" ANSWER=0
check "  the next start asks nothing" not_asked
check "  and makes no data file" test ! -e "$tmp/norec2/.local/share/quorvel/quorvel_dat.txt"

launch "$prefix/bin/quorvel-launcher" DISPLAY= HOME="$tmp/nodisplay"
check "without a display nothing is asked or made" \
    test ! -e "$tmp/nodisplay/.local/share/quorvel/quorvel_dat.txt"
check "  the terminal is told how to record" grep -q -- "--record" "$tmp/stderr"
check "  and the program starts" started_in "$tmp/nodisplay/.local/share/quorvel"

# Command-line manners.
for option in --help --version; do
    options=$option
    launch "$prefix/bin/quorvel-launcher" HOME="$tmp/manners"
    check "$option prints and starts nothing" sh -c "[ $status -eq 0 ] && [ -s '$tmp/stdout' ] \
        && [ ! -e '$out/started' ] && [ ! -e '$tmp/manners' ]"
done
check "  the version is the project's" grep -qx "quorvel-launcher (Quorvel) [0-9][0-9.]*" "$tmp/stdout"
options=--bogus
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/manners"
check "an unknown option is refused" sh -c "[ $status -eq 2 ] && [ ! -e '$out/started' ]"
options=

# The class folder: the user's configuration first, else the system's; never made here.
class=$tmp/class
mkdir -p "$class" "$tmp/xdg/quorvel"
printf '# the class of room 12\nfolder = %s \n' "$class" >"$tmp/xdg/quorvel/quorvel.conf"
home=$tmp/labuser
launch "$prefix/bin/quorvel-launcher" HOME="$home" ANSWER=0
check "the system's folder= is the working folder" started_in "$class"
check "  with the word lists linked there" test "$(readlink "$class/quorvel_res")" = "$words"
check "  and its data file made on yes" empty_file "$class/quorvel_dat.txt"
check "  which every account that may write in the folder may append to" \
    test "$(stat -c %a "$class/quorvel_dat.txt")" = "$(printf '%o' $((0666 & ~0$(umask))))"
options=--folder
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "--folder prints it" grep -qx "$class" "$tmp/stdout"
rm "$class/quorvel_dat.txt"
chmod 1777 "$class"
options=--record
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "in a class folder open to all, the data file is open to all" \
    test "$(stat -c %a "$class/quorvel_dat.txt")" = 666
chmod 755 "$class"
options=
options=
mkdir -p "$home/.config/quorvel" "$home/own"
echo "folder=~/own" >"$home/.config/quorvel/quorvel.conf"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "the user's folder= comes first, ~ being the home" started_in "$home/own"
echo "folder=" >"$home/.config/quorvel/quorvel.conf"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "an empty folder= is the user's own folder again" started_in "$home/.local/share/quorvel"
echo "folder=$tmp/share-not-mounted" >"$home/.config/quorvel/quorvel.conf"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "a missing class folder is shown" shown "cannot be found.*share may not be mounted"
check "  is not made" test ! -e "$tmp/share-not-mounted"
check "  and the program is not started" not_started
echo "folder=class" >"$home/.config/quorvel/quorvel.conf"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "a class folder that is not a full path is shown" shown "not a full path"
rm "$home/.config/quorvel/quorvel.conf"

# A class folder that cannot be written to. Root writes anyway, so as root this part runs as
# nobody; anyone else runs it as themselves.
if [ "$(id -u)" -eq 0 ]; then
    as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
    mkdir -p "$tmp/nobody"
    chown nobody:nogroup "$tmp/nobody"
    chmod -R a+rX "$prefix" "$stubs"
fi
shared=$tmp/shared
mkdir -m 1777 "$shared"
echo "folder=$shared" >"$tmp/xdg/quorvel/quorvel.conf"
saved_as_user=$as_user
as_user=
options=--record
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/teacher-account"
options=
as_user=$saved_as_user
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/nobody"
check "a second account starts in the class folder whose data file the first one made" \
    started_in "$shared"
check "  and is not asked" not_asked
readonly_class=$tmp/readonly
mkdir -p "$readonly_class"
echo "$result_line" >"$readonly_class/quorvel_dat.txt"
echo "folder=$readonly_class" >"$tmp/xdg/quorvel/quorvel.conf"
chmod 444 "$readonly_class/quorvel_dat.txt"
chmod 555 "$readonly_class"
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/nobody"
check "a data file that cannot be appended to is shown" \
    shown "results cannot be kept.*cannot be written to"
check "  and the program is not started" not_started
check "  the data file is as it was" grep -qx "$result_line" "$readonly_class/quorvel_dat.txt"
chmod 755 "$readonly_class"
rm "$readonly_class/quorvel_dat.txt"
chmod 555 "$readonly_class"
options=--record
launch "$prefix/bin/quorvel-launcher" HOME="$tmp/nobody"
check "--record in a folder that cannot be written to is shown" shown "cannot make the data file"
options=
as_user=
chmod 755 "$readonly_class"
rm "$tmp/xdg/quorvel/quorvel.conf"

# The results: the report of the working folder's data file and item records, opened.
home=$tmp/teacher
work=$home/.local/share/quorvel
page=$home/.cache/quorvel/quorvel-results.html
options=--results
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "no data file: a dialog says there is nothing to report" sh -c "[ $status -eq 1 ] \
    && grep -q 'no results to report' '$out/dialog' && grep -q 'Recording is off' '$out/dialog'"
check "  the report program is not run" test ! -e "$out/reported"
check "  nor the working folder made" test ! -e "$work"
mkdir -p "$work"
: >"$work/quorvel_dat.txt"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "an empty data file: nothing to report either" \
    sh -c "[ $status -eq 1 ] && grep -q 'No test has been finished' '$out/dialog'"
echo "$result_line" >"$work/quorvel_dat.txt"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "the report is made of the data file" sh -c "[ $status -eq 0 ] \
    && grep -qx -- '$work/quorvel_dat.txt' '$out/reported' && grep -qx -- --html '$out/reported'"
check "  as a page" test -s "$page"
check "  which is opened" grep -qx "$page" "$out/opened"
check "  without item records, none are read" sh -c "! grep -qx -- --items '$out/reported'"
printf 'test_id\tfinished_utc\n' >"$work/quorvel_items.tsv"
launch "$prefix/bin/quorvel-launcher" HOME="$home"
check "item records, when there are any, are read as well" \
    sh -c "grep -A1 -x -- --items '$out/reported' | grep -qx -- '$work/quorvel_items.tsv'"
launch "$prefix/bin/quorvel-launcher" HOME="$home" REPORT_FAILS="bad input"
check "a report that fails is shown" shown "could not be made.*bad input"
check "  and nothing is opened" test ! -e "$out/opened"
launch "$prefix/bin/quorvel-launcher" HOME="$home" REPORT_SKIPS="line 2 skipped"
check "a report of the lines that could be read is opened" grep -qx "$page" "$out/opened"
check "  and the skipped lines are told" grep -q "line 2 skipped" "$tmp/stderr"
options=

if [ "$failures" -ne 0 ]; then
    echo "$failures launcher checks failed" >&2
    exit 1
fi
echo "launcher: all checks passed"
