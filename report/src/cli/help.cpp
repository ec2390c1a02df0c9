// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"
#include "cli/option_table.h"
#include "quorvel/report/formulas.h"

namespace quorvel::report {

std::string helpText() {
    return R"(Usage: quorvel-report [OPTIONS] FILE...

Reads Quorvel data files (quorvel_dat.txt: one result line per candidate,
Windows-1252, or UTF-8 when an editor saved it so; CR LF, LF or CR line ends)
and writes a table of the results with the usual scoring indices, and an
HTML report. FILE '-' is standard input; files are read as streams, so pipes
work too.

)" + optionHelp() +
           R"(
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
