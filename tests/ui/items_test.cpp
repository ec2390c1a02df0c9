// SPDX-License-Identifier: GPL-3.0-or-later
// The item record, written by tests taken in the real window.
#include "harness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <array>
#include <string>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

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
    void heldKeyAnswersOnce_data();
    void heldKeyAnswersOnce();
    void nameAsShownIsTheNameSaved();
    void failedItemRecordSaysTheResultWasSaved();
    void lockHeldElsewhereIsWaitedForWhileThePagePaints();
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

void ItemsTest::heldKeyAnswersOnce_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("return") << int(Qt::Key_Return);
    QTest::newRow("enter") << int(Qt::Key_Enter);
    QTest::newRow("space") << int(Qt::Key_Space);
}

// A key held down on the yes button answers one item, not one per repeat of the key.
void ItemsTest::heldKeyAnswersOnce() {
    QFETCH(int, key);
    Window w;
    w.advanceTo(Stage::answering);
    QWidget* yes = w.control("YES");
    yes->setFocus();
    QCOMPARE(w.state().answers.size(), std::size_t{0});
    const auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(yes, &event);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 25; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    QCOMPARE(w.state().answers.size(), std::size_t{1});
    QVERIFY(w.state().answers[0].yes);
}

// A pasted name longer than any real one is cut in the box, and the box, the result line and
// the item record then hold the same name.
void ItemsTest::nameAsShownIsTheNameSaved() {
    Window w;
    w.createDataFile();
    quorvel::testing::writeFile(itemsFile(w), {});
    w.click("id");
    auto* id = w.control<QLineEdit>("id");
    id->insert(QStringLiteral("Eve One ") + QString(1'500'000, QLatin1Char('x')));
    const QString shown = id->text();
    QCOMPARE(shown.size(), 100);
    w.advanceTo(Stage::end, "NO");
    QVERIFY(w.messages.shown.empty());

    const std::string name = shown.toStdString();
    QCOMPARE(w.state().id, name);
    QVERIFY(w.dataFileContent().startsWith(QByteArray::fromStdString(name + ": 0: 0: ")));
    const QStringList rows =
        QString::fromStdString(quorvel::testing::readFile(itemsFile(w))).split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 122);
    QCOMPARE(rows[1].section(QLatin1Char('\t'), 2, 2), shown);
    QCOMPARE(rows[120].section(QLatin1Char('\t'), 2, 2), shown);
}

// The result line is saved and the item rows are not: the box says which, and why.
void ItemsTest::failedItemRecordSaysTheResultWasSaved() {
#ifdef _WIN32
    QSKIP("Windows has no full device to link to; the engine's Windows suite fills a disk");
#endif
    Window w;
    w.createDataFile();
    QVERIFY(
        QFile::link(QStringLiteral("/dev/full"), QString::fromStdString(itemsFile(w).string())));
    w.advanceTo(Stage::end, "NO");
    QCOMPARE(w.messages.shown.size(), std::size_t{1});
    QCOMPARE(w.messages.shown[0].text,
             QStringLiteral("The result was saved in quorvel_dat.txt, but its item rows were not "
                            "saved in quorvel_items.tsv: I/O error 28, the disk is full."));
    QVERIFY(w.dataFileContent().endsWith(": 0: 0: English 5K 0 0 0 0 0: 0 \r\n"));
}

namespace {
// The item record's lock, held as another copy of the program holds it, until released.
class OtherCopysLock {
public:
    explicit OtherCopysLock(const std::filesystem::path& file) {
#ifdef _WIN32
        handle_ = ::CreateFileW(file.c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
        OVERLAPPED at{};
        at.OffsetHigh = 0x40000000; // the byte the program locks, far beyond the data
        held_ = handle_ != INVALID_HANDLE_VALUE &&
                ::LockFileEx(handle_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
#else
        fd_ = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
#endif
    }
    ~OtherCopysLock() {
        release();
    }
    OtherCopysLock(const OtherCopysLock&) = delete;
    OtherCopysLock& operator=(const OtherCopysLock&) = delete;
    bool held() const {
        return held_;
    }
    void release() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
            handle_ = INVALID_HANDLE_VALUE;
        }
#else
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
#endif
        held_ = false;
    }

private:
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

// Counts the paint events of the widget it watches.
class Paints final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
    int count = 0;
};
} // namespace

// Another program holding the item record's lock does not freeze the window: it goes on
// painting while the engine waits, and the rows follow once the lock is free.
void ItemsTest::lockHeldElsewhereIsWaitedForWhileThePagePaints() {
    Window w;
    w.createDataFile();
    quorvel::testing::writeFile(itemsFile(w), {});
    w.advanceTo(Stage::answering);
    w.answer(119, "NO");

    OtherCopysLock other(itemsFile(w));
    QVERIFY(other.held());
    Paints paints;
    QWidget* phase = w.control("phase");
    phase->installEventFilter(&paints);
    int paintsWhileHeld = -1;
    QTimer::singleShot(50, w.form.get(), [&] { phase->update(); });
    QTimer::singleShot(400, w.form.get(), [&] {
        paintsWhileHeld = paints.count;
        other.release();
    });
    w.click("NO"); // the 120th answer: the data file is written, the item record waited for
    QVERIFY2(paintsWhileHeld > 0, "the window did not paint while the lock was held");
    QVERIFY(!other.held());
    QVERIFY(w.messages.shown.empty());
    QVERIFY(w.dataFileContent().endsWith(": 0: 0: English 5K 0 0 0 0 0: 0 \r\n"));
    QCOMPARE(
        QString::fromStdString(quorvel::testing::readFile(itemsFile(w))).count(QLatin1Char('\n')),
        121);
}

QTEST_MAIN(ItemsTest)
#include "items_test.moc"
