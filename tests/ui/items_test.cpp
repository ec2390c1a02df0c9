// SPDX-License-Identifier: GPL-3.0-or-later
// The item record, written by tests taken in the real window.
#include "harness.h"

#include <QLabel>
#include <array>
#include <string>

using harness::Stage;
using harness::Window;

namespace {

std::filesystem::path itemsFile(const Window& w) {
    return w.dir.path() / "quorvel_items.tsv";
}

} // namespace

class ItemsTest : public QObject {
    Q_OBJECT

private slots:
    void wholeTestAppendsHeaderAndOneRowPerItem();
    void withoutTheFileNothingIsCreated();
    void testQuitHalfWayWritesNothing();
};

void ItemsTest::wholeTestAppendsHeaderAndOneRowPerItem() {
    Window w;
    quorvel::testing::writeFile(itemsFile(w), {});
    w.click("id");
    harness::type(w.control("id"), QStringLiteral("Zo\u00EB"));
    w.advanceTo(Stage::answering);

    QStringList expected;
    for (int k = 1; k <= 120; ++k) {
        const QString shown = w.control<QLabel>("tword")->text();
        const std::string& markBytes = w.state().twordMark;
        const QString mark =
            QString::fromLatin1(markBytes.data(), static_cast<qsizetype>(markBytes.size()));
        const bool yes = k % 3 == 0 || k == 120;
        expected << QStringLiteral("%1\t%2\t%3").arg(mark, shown, yes ? "yes" : "no");
        w.click(yes ? "YES" : "NO");
    }
    QTRY_VERIFY(!quorvel::testing::readFile(itemsFile(w)).empty());
    QVERIFY(w.messages.shown.empty());

    const QStringList rows =
        QString::fromStdString(quorvel::testing::readFile(itemsFile(w))).split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 122); // the header, 120 rows and nothing after the last LF
    QCOMPARE(rows[0], QStringLiteral("test_id\tfinished_utc\tname\tlist\tcode\tposition\tline\t"
                                     "slot\tlevel\titem\tanswer\trt_ms"));
    QVERIFY(rows[121].isEmpty());
    const QString testId = rows[1].section(QLatin1Char('\t'), 0, 0);
    const std::string& id = w.state().id;
    const QString name = QString::fromLatin1(id.data(), static_cast<qsizetype>(id.size()));
    QVERIFY(name.startsWith(QStringLiteral("Zo\u00EB")));
    QCOMPARE(testId.size(), 32);
    for (int k = 1; k <= 120; ++k) {
        const QStringList columns = rows[k].split(QLatin1Char('\t'));
        QCOMPARE(columns.size(), 12);
        QCOMPARE(columns[0], testId);
        QCOMPARE(columns[2], name); // as in the result line
        QCOMPARE(columns[3], QStringLiteral("English 5K"));
        QCOMPARE(columns[4], QStringLiteral("9999"));
        QCOMPARE(columns[5].toInt(), k);
        QCOMPARE(columns.mid(8, 3).join(QLatin1Char('\t')), expected[k - 1]);
        bool number = false;
        QVERIFY(columns[11].toLongLong(&number) >= 0 && number);
    }
    // The record counts the test as the result line does.
    std::array<int, 6> yes{};
    for (int k = 1; k <= 120; ++k) {
        const QStringList columns = rows[k].split(QLatin1Char('\t'));
        if (columns[10] == QLatin1String("yes")) {
            ++yes[static_cast<std::size_t>(columns[8].toInt())];
        }
    }
    for (std::size_t level = 0; level < yes.size(); ++level) {
        QCOMPARE(std::to_string(yes[level]), w.state().lvText[level]);
    }
}

void ItemsTest::withoutTheFileNothingIsCreated() {
    Window w;
    w.advanceTo(Stage::end, "YES");
    QTRY_COMPARE(w.state().nextwd, 121);
    QTest::qWait(50);
    QVERIFY(!std::filesystem::exists(itemsFile(w)));
    QVERIFY(w.messages.shown.empty());
}

void ItemsTest::testQuitHalfWayWritesNothing() {
    Window w;
    quorvel::testing::writeFile(itemsFile(w), {});
    w.advanceTo(Stage::answering);
    w.answer(60, "YES");
    w.click("quit");
    QVERIFY(!w.form->isVisible());
    QTest::qWait(50);
    QCOMPARE(quorvel::testing::readFile(itemsFile(w)), std::string());
}

QTEST_MAIN(ItemsTest)
#include "items_test.moc"
