// SPDX-License-Identifier: GPL-3.0-or-later
// What the real window writes, the report reads back: tests taken through the window's controls
// leave result lines and item records that the report's check finds in agreement, names typed
// after a click on the name box (which leaves a closing blank) and pasted control characters
// included.
#include "analysis/item_analysis.h"
#include "cli/cli.h"
#include "harness.h"
#include "input/data_file.h"
#include "input/item_record.h"

#include <QLineEdit>
#include <fstream>
#include <sstream>

using harness::Stage;
using harness::Window;

class RecordsRoundTrip : public QObject {
    Q_OBJECT

private slots:
    void reportFindsEveryTestWithItsResultLine();
};

void RecordsRoundTrip::reportFindsEveryTestWithItsResultLine() {
    struct Candidate {
        QString typed;
        int answerEvery; // a yes to every n-th item
    };
    const std::vector<Candidate> candidates{{QStringLiteral("Eve One"), 2},
                                            {QStringLiteral("Jos\u00E9 \u001B[31mRed\u0007"), 3},
                                            {QStringLiteral("Ann"), 5}};
    std::string data;
    std::string items;
    for (const auto& c : candidates) {
        Window w;
        w.createDataFile();
        quorvel::testing::writeFile(w.dir.path() / "quorvel_items.tsv", {});
        w.click("id");
        w.control<QLineEdit>("id")->insert(c.typed);
        w.advanceTo(Stage::answering);
        for (int k = 1; k <= 120; ++k) {
            w.click(k % c.answerEvery == 0 ? "YES" : "NO");
        }
        QVERIFY(w.messages.shown.empty());
        data += w.dataFileContent().toStdString();
        items += quorvel::testing::readFile(w.dir.path() / "quorvel_items.tsv");
    }

    const auto results = quorvel::report::readDataFile(data, "quorvel_dat.txt");
    QVERIFY(results.diagnostics.empty());
    QCOMPARE(results.records.size(), candidates.size());
    const auto record = quorvel::report::readItemsFile(items, "quorvel_items.tsv");
    QVERIFY(record.diagnostics.empty());
    QCOMPARE(record.tests.size(), candidates.size());
    const auto analysis = quorvel::report::analyseItems(record.tests, results.records);
    QCOMPARE(analysis.checks.size(), candidates.size());
    for (const auto& check : analysis.checks) {
        QVERIFY2(check.outcome == quorvel::report::ScoreCheck::Outcome::agrees,
                 check.test->name.c_str());
        QCOMPARE(check.result->result.name, check.test->name);
    }
    QVERIFY(analysis.withoutItems.empty());
    QCOMPARE(analysis.checks[0].test->name, std::string("Eve One"));

    // The command line says nothing and finds nothing wrong.
    const quorvel::testing::TempDir dir;
    std::ofstream(dir.path() / "quorvel_dat.txt", std::ios::binary) << data;
    std::ofstream(dir.path() / "quorvel_items.tsv", std::ios::binary) << items;
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const auto status = quorvel::report::run(
        {"--items", (dir.path() / "quorvel_items.tsv").string(), "--html",
         (dir.path() / "page.html").string(), (dir.path() / "quorvel_dat.txt").string()},
        in, out, err);
    QCOMPARE(int(status), int(quorvel::report::ExitCode::ok));
    QCOMPARE(err.str(), std::string());
    std::ifstream page(dir.path() / "page.html", std::ios::binary);
    const std::string html(std::istreambuf_iterator<char>(page), {});
    QVERIFY(html.find("3 of 3 tests agree with their result line.") != std::string::npos);
}

QTEST_MAIN(RecordsRoundTrip)
#include "records_roundtrip_test.moc"
