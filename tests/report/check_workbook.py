# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the workbook of the two-room sample back with openpyxl and checks its layout, its
texts, that every number is stored as a number, and the sheets of the files read and the lines
skipped."""
import datetime
import re
import sys

import openpyxl


def fail(message):
    print("workbook check failed: " + message)
    sys.exit(1)


def check_pseudonymised(path):
    """The workbook written with a key: names are pseudonyms and no line is quoted."""
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    room12 = list(book["room12"].iter_rows(values_only=True))
    names = [r[1] for r in room12[2:] if r[0] is not None]
    if len(names) != 24 or not all(re.match(r"P-[0-9a-f]{12}$", n) for n in names):
        fail("names in the pseudonymised workbook %r" % (names[:3],))
    skipped = [r for r in book["Skipped lines"].iter_rows(values_only=True) if r[0] is not None]
    if len(skipped) != 2 or any(len([c for c in r if c is not None]) != 3 for r in skipped):
        fail("the pseudonymised workbook quotes a line: %r" % (skipped,))


def main(path):
    book = openpyxl.load_workbook(path, read_only=True, data_only=True)
    if book.sheetnames != ["Summary", "room12", "room14", "Files", "Skipped lines"]:
        fail("sheets are %r" % book.sheetnames)

    room12 = list(book["room12"].iter_rows(values_only=True))
    if room12[0][:2] != ("Class", "room12/quorvel_dat.txt"):
        fail("class heading %r" % (room12[0][:2],))
    header = list(room12[1])
    col = {name: i for i, name in enumerate(header) if name is not None}
    for name in ("Line", "Name", "List", "Language", "t1", "t0", "Raw", "Adjusted",
                 "Vocabulary low", "Vocabulary high", "I_SDT", "Delta-m", "Percent correct",
                 "Standing", "Counted"):
        if name not in col:
            fail("no column " + name)
    rows = [r for r in room12[2:] if r[0] is not None]
    # 23 result lines, one of them holding two results; the line of notes is not a row.
    if len(rows) != 24:
        fail("room12 has %d rows" % len(rows))
    first = rows[0]
    if first[col["Name"]] != "Grace Peña" or first[col["Line"]] != 1:
        fail("first row %r" % (first[:3],))
    for name in ("Line", "t1", "t0", "Raw", "Adjusted", "Vocabulary low", "I_SDT",
                 "Percent correct", "Counted"):
        if not isinstance(first[col[name]], (int, float)) or isinstance(first[col[name]], bool):
            fail("%s is stored as %r" % (name, type(first[col[name]])))
    if first[col["Adjusted"]] != 2600 or first[col["Language"]] != "English":
        fail("first row values %r" % (first,))
    kevin = [r for r in rows if r[col["Name"]] == "Kevin Martin"]
    if len(kevin) != 1 or kevin[0][col["Standing"]] != "invalid" or kevin[0][col["Counted"]] != 0:
        fail("the all-yes result %r" % (kevin,))
    if kevin[0][col["I_SDT"]] is not None:
        fail("I_SDT of every answer yes should be empty")
    differs = [r for r in rows if r[col["Raw"]] != r[col["Raw stored"]]]
    if len(differs) != 1 or differs[0][col["Standing"]] != "warning":
        fail("stored scores that differ %r" % (differs,))

    summary = list(book["Summary"].iter_rows(values_only=True))
    head = list(summary[1])
    s = {name: i for i, name in enumerate(head) if name is not None}
    groups = {(r[s["Group"]], r[s["Class"]] or "", r[s["List or language"]] or ""): r
              for r in summary[2:] if r[0] is not None}
    french = groups.get(("Language", "", "Français"))
    if french is None:
        fail("no pooled French row in %r" % list(groups))
    # Left out: one invalid result, and the two results of a joined line, until checked.
    if (french[s["Results"]], french[s["Counted"]], french[s["Left out"]]) != (24, 21, 3):
        fail("French counts %r" % (french,))
    english = groups[("List", "room12/quorvel_dat.txt", "English 5K")]
    if (english[s["Results"]], english[s["Counted"]]) != (13, 12):
        fail("English counts %r" % (english,))
    if not isinstance(english[s["Adjusted mean"]], float) or abs(
            english[s["Adjusted mean"]] - 2037.5) > 1e-9:
        fail("English mean %r" % (english[s["Adjusted mean"]],))
    # What the page shows is there too: the raw score, A' and the shares of yes per band.
    for name in ("Raw mean", "Raw SD", "Raw min", "Raw max", "A' mean", "1k share", "5k share",
                 "Err share"):
        if not isinstance(english[s[name]], (int, float)):
            fail("%s of English %r" % (name, english[s[name]]))
    if not 0 <= english[s["Err share"]] <= english[s["1k share"]] <= 1:
        fail("band shares %r" % ([english[s[n]] for n in ("1k share", "Err share")],))
    if english[s["Raw mean"]] < english[s["Adjusted mean"]]:
        fail("raw mean below the adjusted mean")
    alpha = s["Raw alpha"]
    if not isinstance(english[alpha], float):
        fail("alpha of 12 valid results should be given")
    # Never over pooled lists: a class or a language may mix different tests.
    if any(r[alpha] is not None for (group, _, _), r in groups.items() if group != "List"):
        fail("alpha over pooled lists")
    if groups[("All", "", "")][s["Results"]] != 44:
        fail("all results")
    check_files(book)
    print("workbook ok")


def check_files(book):
    files = list(book["Files"].iter_rows(values_only=True))
    # Dates are dates, in UTC, not texts: the report was written a moment ago.
    now = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
    written = files[0][1]
    if files[0][0] != "Report written (UTC)" or not isinstance(written, datetime.datetime) or \
            abs((now - written).total_seconds()) > 600:
        fail("date of the report %r" % (files[0][:2],))
    if list(files[2][:5]) != ["File", "Last changed (UTC)", "Lines read", "Results",
                              "Lines skipped"]:
        fail("files header %r" % (files[2],))
    # room12: 24 lines, one of them not a result and one holding two; room14: 20 results.
    rows = {r[0]: r for r in files[3:] if r[0] is not None}
    if rows.get("room12/quorvel_dat.txt", ())[2:5] != (24, 24, 1):
        fail("room12 in Files %r" % (rows.get("room12/quorvel_dat.txt"),))
    if rows.get("room14/quorvel_dat.txt", ())[2:5] != (20, 20, 0):
        fail("room14 in Files %r" % (rows.get("room14/quorvel_dat.txt"),))
    for row in rows.values():
        if not isinstance(row[1], datetime.datetime) or row[1] > now:
            fail("date of %s: %r" % (row[0], row[1]))

    skipped = [r for r in book["Skipped lines"].iter_rows(values_only=True) if r[0] is not None]
    if list(skipped[0][:4]) != ["File", "Line", "Reason", "Start of the line"]:
        fail("skipped lines header %r" % (skipped[0],))
    if len(skipped) != 2 or skipped[1][:2] != ("room12/quorvel_dat.txt", 4):
        fail("skipped lines %r" % (skipped,))
    if not skipped[1][2].startswith("skipped, not a result") or \
            skipped[1][3] != "notes: room 12, second period":
        fail("skipped line %r" % (skipped[1],))


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--pseudonymised":
        check_pseudonymised(sys.argv[2])
        print("pseudonymised workbook ok")
    else:
        main(sys.argv[1])
