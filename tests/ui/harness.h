// SPDX-License-Identifier: GPL-3.0-or-later
// A window on small word files in a temporary folder, with a clock, a message box and a timer
// that the test controls. The clock, the folder and the word files are the engine tests' own.
#pragma once

#include "Uquorvel.h"
#include "errorbox.h"
#include "quorvel/testing/fake_clock.h"
#include "quorvel/testing/temp_dir.h"
#include "quorvel/testing/word_files.h"
#include "ticker.h"

#include <QFile>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QTest {
template <> inline char* toString(const std::string& bytes) {
    QByteArray text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F) {
            text.append(c);
        } else {
            text.append(QByteArray("\\x") + QByteArray::number(b, 16).rightJustified(2, '0'));
        }
    }
    return qstrdup(text.constData());
}
} // namespace QTest

namespace harness {

struct Message {
    QString title;
    QString text;
};

class RecordingSink final : public quorvel::ui::MessageSink {
public:
    void showError(QWidget& /*window*/, const QString& title, const QString& message) override {
        shown.push_back({title, message});
    }
    std::vector<Message> shown;
};

class ManualTicker final : public quorvel::ui::Ticker {
public:
    bool start(std::chrono::milliseconds interval, std::function<void()> onTick) override {
        if (refuse) {
            return false;
        }
        ++starts;
        this->interval = interval;
        tick = std::move(onTick);
        return true;
    }
    bool refuse = false;
    int starts = 0;
    std::chrono::milliseconds interval{0};
    std::function<void()> tick;
};

// A word file of 100 lines, each one item of each level 0 to 5 ("0w7l0", "1w7l1", ...). With
// `itemsPerLine` below 6 the lines end early and the missing items are empty.
inline std::string wordFile(int itemsPerLine = 6) {
    return quorvel::testing::wordFileText(100, itemsPerLine);
}

// Types `text` into `widget`, one key per character, as a keyboard that has every character.
inline void type(QWidget* widget, const QString& text) {
    for (const char32_t ch : text.toUcs4()) {
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString::fromUcs4(&ch, 1),
                            Qt::NoModifier);
    }
}

enum class Stage { start, ready, answering, end };

// The window, with its test run open to the test.
class Form final : public quorvel::ui::TForm1 {
public:
    using TForm1::testRun;
    using TForm1::TForm1;
};

class Window {
public:
    // Writes the word file of catalogue entry 0 unless told otherwise.
    explicit Window(const std::string& english = wordFile()) {
        std::filesystem::create_directories(dir.path() / "quorvel_res");
        if (!english.empty()) {
            writeWordFile(0, english);
        }
        form = std::make_unique<Form>(clock, timer, messages, dir.path());
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get())) {
            qWarning("window not exposed");
        }
    }

    void writeWordFile(int entry, const std::string& text) const {
        quorvel::testing::writeList(dir.path(), entry, text);
    }

    [[nodiscard]] QString dataFile() const {
        return QString::fromStdString((dir.path() / "quorvel_dat.txt").string());
    }

    void createDataFile() const { quorvel::testing::writeFile(dir.path() / "quorvel_dat.txt", {}); }

    [[nodiscard]] QByteArray dataFileContent() const {
        QFile file(dataFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    template <typename T = QWidget> [[nodiscard]] T* control(const char* name) const {
        T* found = form->findChild<T*>(QLatin1String(name));
        if (!found) {
            qFatal("no control %s", name);
        }
        return found;
    }

    void click(const char* name) const { QTest::mouseClick(control(name), Qt::LeftButton); }

    [[nodiscard]] const quorvel::TestState& state() const { return form->testRun().state(); }

    // Clicks on to a stage of the test, answering with `answer`.
    void advanceTo(Stage stage, const char* answerButton = "YES") const {
        if (stage == Stage::start) {
            return;
        }
        click("idok");
        if (stage == Stage::ready) {
            return;
        }
        click("nextwd");
        if (stage == Stage::answering) {
            return;
        }
        answer(120, answerButton);
    }

    // Clicks `button` (YES or NO) `times` times.
    void answer(int times, const char* button) const {
        for (int i = 0; i < times; ++i) {
            click(button);
        }
    }

    quorvel::testing::TempDir dir;
    quorvel::testing::FakeClock clock{45'296'789};
    RecordingSink messages;
    ManualTicker timer;
    std::unique_ptr<Form> form;
};

} // namespace harness
