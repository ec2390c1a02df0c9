// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "quorvel/report/formulas.h"

namespace quorvel::report {

// Builds the whole help text as one string: usage, the options by group, the formulas, then the
// flags, the treatment of bad lines and the exit statuses. The formulas come from the shared
// constant `formulas`, set between two raw literals; everything else is typed out here.
// runProgram() prints the result as it stands and ends with ExitCode::ok before any key, input or
// output is opened, so the text has to bring its own last line end. Nothing is computed from the
// options, so a new option or a changed default has to be entered here by hand.
std::string helpText() {
    // In a raw literal line breaks and blanks reach the user exactly as typed, so the lines stay
    // unindented and the layout is kept by hand. Descriptions start after 27 characters: "
    // --csv" takes 11 and is followed by 16 blanks, while "      --pseudonymise KEYFILE" takes 28
    // and so has its description on the next line. A closing parenthesis directly followed by a
    // double quote would end the literal early. The text starts right after the opening
    // parenthesis to avoid an empty first line, and `formulas` is made a std::string because two
    // character pointers cannot be added.
    return R"(Usage: quorvel-report [OPTIONS] FILE...

Reads Quorvel data files (quorvel_dat.txt: one result line per candidate,
Windows-1252, or UTF-8 when an editor saved it so; CR LF, LF or CR line ends)
and writes a table of the results with the usual scoring indices, and an
HTML report. FILE '-' is standard input; files are read as streams, so pipes
work too.

Output:
      --csv                write the CSV table (the default when no other
                           output is asked for) to standard output, or to the
                           --output file
  -o, --output FILE        write the CSV table to FILE
      --html FILE          write the HTML report to FILE: one page, no scripts,
                           nothing fetched, fit to print
      --title TEXT         heading of the HTML report
Item records (quorvel_items.tsv, written by the test when that file exists):
      --items FILE         read an item record (repeat for several); the HTML
                           report gains, per list and over the valid tests,
                           the split-half reliability of the raw score, the
                           adjusted score and the right answers with their
                           standard errors (from 10 tests on), each item's
                           share of yes answers and item-rest correlation,
                           the pseudowords ranked by the lower end of their
                           share's 95 % interval (from 5 answers on) and
                           median response times per band; each test is
                           checked against the result line of the same
                           candidate and list, and every test without a
                           result line, result line without a test and
                           difference is named
      --items-csv FILE     write the per-item table to FILE ('-' standard
                           output; the default when only --items is given)
      --max-rows N         show at most N candidates in the HTML report's table
                           (default 1000); the summaries count all of them
      --force              overwrite an output file even when it holds result
                           lines (an output is never written over an input)
      --xlsx FILE          write a workbook: a sheet of summaries, one sheet
                           per data file (class), the files read with their
                           dates, and the lines skipped; numbers as numbers
      --long FILE          write the long table: one CSV row per result and
                           band, for statistics programs
Classes and research (each data file is a class, named by its path relative
to the working folder; the page pools the versions 5K and 5Kv of a language):
      --include-invalid    count invalid results (every answer yes or no, too
                           many false alarms, a count above 20) in the
                           summaries; they are left out by default
      --pseudonymise KEYFILE
                           replace every name by a keyed pseudonym, P- and 12
                           hexadecimal digits of HMAC-SHA-256(key, name); the
                           same key gives the same pseudonyms. The key is the
                           file's bytes without a final line end, 16 bytes at
                           least; keep it apart from the data
CSV format (UTF-8, RFC 4180, rows end in CR LF):
      --delimiter C        field delimiter: ',' (default), ';' or 'tab'
      --decimal-comma      write decimals with ',' (and ';' as delimiter,
                           unless --delimiter says otherwise)
      --no-bom             leave out the UTF-8 byte order mark
Flags:
      --max-false-alarms N flag a result with N or more yes answers to the
                           20 control items (0-20, default 5)
      --include-joined     count the results of joined lines in the summaries
  -h, --help               show this help and exit
      --version            show the version and exit

)" + std::string(formulas) +
           R"(
Flags: all_yes (every answer yes), all_no (every answer no),
many_false_alarms (t0 >= --max-false-alarms), scores_differ,
count_out_of_range (a count above 20), joined (the line held more than one
result, most likely because a line end was missing: it is read as several
only when every part is a whole result naming a list of the test; its
results are left out of the summaries unless --include-joined is given, and
the HTML report lists the line to check).

A line that is not a result, or longer than 1 MiB, is reported on standard
error with its file and line number and skipped. Names are shown without
leading and trailing blanks, control characters as U+FFFD.

Outputs are written to a temporary file beside them and put in place only
when complete. Nothing is written when no input could be read.

Exit status: 0 all read and written; 1 a file could not be read or written,
or a line was skipped (the outputs are still written from the rest);
2 wrong usage, or an output that is an input or holds result lines.
)";
}

} // namespace quorvel::report
