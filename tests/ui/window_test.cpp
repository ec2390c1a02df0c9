// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven through its controls: layout, a whole test by mouse, errors, the end
// animation and what the candidate sees.
#include "gauge.h"
#include "harness.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QSpinBox>
#include <QStyleOption>
#include <algorithm>
#include <map>
#include <optional>
#ifdef _WIN32
#include <windows.h>
#endif

using harness::Stage;
using harness::Window;

Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(harness::Stage)

namespace {

constexpr std::array<Stage, 4> stages{Stage::start, Stage::ready, Stage::answering, Stage::end};

// The characters that show a text of symbol-font codes: the codes themselves where the symbol
// font is installed, else their Unicode equivalents.
QString glyphText(std::string_view codes) {
    static const std::map<unsigned char, char32_t> unicode{
        {0x4A, 0x263A}, {0x4C, 0x2639}, {0xC3, 0x2BB0}, {0xC6, 0x2BB3},
        {0xC7, 0x2BB4}, {0xCA, 0x2BB7}, {0xF0, 0x21E8}, {0xF1, 0x21E7},
        {0xF2, 0x21E9}, {0xF3, 0x2B04}, {0xF4, 0x21F3}};
    const bool symbolFont = QFontDatabase::families().contains(QStringLiteral("Wingdings"));
    QString text;
    for (const char c : codes) {
        const auto code = static_cast<unsigned char>(c);
        const char32_t ch = symbolFont ? code : unicode.at(code);
        text += QString::fromUcs4(&ch, 1);
    }
    return text;
}

QString shownText(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        return label->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        return button->text();
    }
    return {};
}

// Whether the phase sign shows the glyph of `code`.
bool phaseShows(const Window& w, const char* code) {
    return w.control<QLabel>("phase")->text() == glyphText(code);
}

bool sameColour(QRgb pixel, const QColor& colour) {
    return QColor(pixel).rgb() == colour.rgb();
}

} // namespace

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void windowFrame();
    void scalesWithTheScreen();
    void keptOnTheScreen();
    void layout_data();
    void layout();
    void stackingAndTabOrder();
    void keyboardOnTheFocusedQuitButton_data();
    void keyboardOnTheFocusedQuitButton();
    void fonts_data();
    void fonts();
    void glyphsAreInTheFontThatDrawsThem();
    void glyphsShowWhole();
    void headerShowsNameAndVersionInFull();
    void accessibleNamesAndTooltips();
    void accessibilityTree();
    void screenReaderTree_data();
    void screenReaderTree();
    void themeDoesNotChangeTheColours();

    void wholeTest_data();
    void wholeTest();
    void wholeTestByKeyboard();
    void nameBoxClick();
    void disabledControlsIgnoreClicks();
    void quitEndsTheProgramAtEveryStage_data();
    void quitEndsTheProgramAtEveryStage();
    void missingWordFileThenRetry();
    void yesOnEmptyItemThenNo();
    void unwritableDataFileIsReported();
    void scoresArePaintedBeforeTheDataFileIsTouched();
    void noTimerLeftStopsTheEnd();
    void phaseSignThroughATestAndTheEndAnimation();
    void pixels();
};

void WindowTest::windowFrame() {
    Window w;
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Quorvel v 2.05"));
    QCOMPARE(w.form->size(), QSize(646, 384));
    QCOMPARE(w.form->minimumSize(), QSize(646, 384));
    QCOMPARE(w.form->maximumSize(), QSize(646, 384));
    const Qt::WindowFlags flags = w.form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.form->windowIcon().isNull());
    QCOMPARE(w.form->palette().color(QPalette::Window), QColor(0, 0, 128));

    const QRect screen = w.form->screen()->availableGeometry();
    const QRect frame = w.form->frameGeometry();
    QVERIFY(qAbs(frame.left() - (screen.right() - frame.right())) <= 1);
    QVERIFY(qAbs(frame.top() - (screen.bottom() - frame.bottom())) <= 1);

    QCOMPARE(w.control<QLabel>("Image2")->pixmap().size(), QSize(92, 20));
}

// The layout is designed at 96 dots per inch and grows in proportion on a denser screen, whether
// Qt scales the window (device pixel ratio) or the window scales itself (logical dots per inch).
// CMakeLists.txt runs this again on a screen of 144 dots per inch, both ways.
void WindowTest::scalesWithTheScreen() {
    const int dpi = qEnvironmentVariableIsSet("QUORVEL_TEST_DPI")
                        ? qEnvironmentVariableIntValue("QUORVEL_TEST_DPI")
                        : 96;
    Window w;
    const double ratio = w.form->devicePixelRatioF();
    QCOMPARE(qRound(w.form->screen()->logicalDotsPerInchY() * ratio), dpi);
    const auto scaled = [dpi](int design) { return qRound(design * dpi / 96.0); };
    const auto device = [ratio](QRect r) {
        return QRect(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                     qRound(r.height() * ratio));
    };
    QCOMPARE(w.form->grab().size(), QSize(scaled(646), scaled(384)));
    QCOMPARE(device(w.control("lv0")->geometry()),
             QRect(scaled(136), scaled(8), scaled(17), scaled(233)));
    QCOMPARE(device(w.control("Panel2")->geometry()).size(), QSize(scaled(425), scaled(161)));
    QCOMPARE(device(w.control("YES")->geometry()),
             QRect(scaled(16), scaled(96), scaled(137), scaled(49)));
    QCOMPARE(qRound(QFontInfo(w.control("tword")->font()).pixelSize() * ratio), scaled(29));
    QCOMPARE(qRound(QFontInfo(w.control("Label5")->font()).pixelSize() * ratio), scaled(11));

    // The gauge captions show whole, "Err" too, however the font rounds.
    auto* captions = w.control<QLabel>("Label5");
    QVERIFY(QFontMetrics(captions->font()).horizontalAdvance(captions->text()) <=
            captions->width());
    QVERIFY(w.control("display")->rect().contains(captions->geometry()));

    // The buttons of the code box and of the list choice grow with the rest.
    auto* code = w.control<QSpinBox>("code");
    QStyleOptionSpinBox spin;
    spin.initFrom(code);
    spin.subControls = QStyle::SC_All;
    const int up = code->style()
                       ->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp, code)
                       .width();
    auto* list = w.control<QComboBox>("wdfiles");
    QStyleOptionComboBox combo;
    combo.initFrom(list);
    combo.subControls = QStyle::SC_All;
    const int arrow =
        list->style()
            ->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, list)
            .width();
    QVERIFY(qAbs(qRound(up * ratio) - scaled(13)) <= 1);    // 13 at 96 dots per inch
    QVERIFY(qAbs(qRound(arrow * ratio) - scaled(14)) <= 1); // 14 at 96 dots per inch
}

// The window opens centred in the screen's free area, and where it is larger than that area, at
// its top left, so that the title bar can be reached. CMakeLists.txt runs this again on screens
// too small for the window at their scale, where it is drawn at the largest scale that fits.
void WindowTest::keptOnTheScreen() {
    Window w;
    const QRect area = w.form->screen()->availableGeometry();
    const QRect frame = w.form->frameGeometry();
    if (qEnvironmentVariableIsSet("QUORVEL_TEST_SMALL_SCREEN")) {
        const double screenScale = w.form->screen()->logicalDotsPerInchY() / 96.0;
        QVERIFY2(qRound(646 * screenScale) + 16 > area.width(), "the screen is not too small");
        QVERIFY(w.form->width() < qRound(646 * screenScale));
        QVERIFY(area.contains(frame));
        // The largest scale that fits, with room for a frame of 16 × 48 pixels.
        QVERIFY(w.form->width() >= area.width() - 16 - 2 ||
                w.form->height() >= area.height() - 48 - 2);
        // In proportion, and every control within the window: the gauges and quit too.
        QVERIFY(qAbs(w.form->width() * 384.0 / 646.0 - w.form->height()) <= 2);
        for (const char* name : {"display", "quit", "lv0", "Panel1", "footer", "Image2"}) {
            const QWidget* control = w.control(name);
            const QRect inForm(control->mapTo(w.form.get(), QPoint(0, 0)), control->size());
            QVERIFY2(w.form->rect().contains(inForm), name);
        }
    }
    const auto check = [](int start, int end, int areaStart, int areaEnd) {
        if (end - start <= areaEnd - areaStart) {
            return qAbs((start - areaStart) - (areaEnd - end)) <= 1;
        }
        return start == areaStart;
    };
    QVERIFY(check(frame.left(), frame.right(), area.left(), area.right()));
    QVERIFY(check(frame.top(), frame.bottom(), area.top(), area.bottom()));
}

// Every control of the window: its parent, its place and size in the parent's client area, and
// whether it is visible and enabled at the four stages start, ready, answering and end.
void WindowTest::layout_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("enabled");

    const auto row = [](const char* name, const char* parent, QRect geometry,
                        const char* visible = "1111", const char* enabled = "1111") {
        QTest::newRow(name) << QString::fromLatin1(parent) << geometry
                            << QString::fromLatin1(visible) << QString::fromLatin1(enabled);
    };
    row("Header", "Form1", {8, 8, 633, 41});
    row("Panel1", "Form1", {8, 56, 633, 297});
    row("footer", "Form1", {8, 360, 633, 17});
    row("version", "Header", {84, 8, 25, 18}); // just after the name as drawn
    row("Image2", "Header", {528, 16, 97, 25});
    row("score", "Panel1", {24, 96, 409, 105});
    row("Label7", "Panel1", {144, 120, 69, 30});
    row("Label8", "Panel1", {144, 152, 69, 30});
    row("Label10", "Panel1", {160, 24, 16, 21});
    row("Bevel1", "Panel1", {16, 224, 65, 65});
    row("phase", "Panel1", {24, 232, 44, 53});
    row("adjscore", "Panel1", {216, 152, 75, 33});
    row("rawscore", "Panel1", {216, 112, 75, 33});
    row("quit", "Panel1", {368, 264, 73, 25});
    row("display", "Panel1", {464, 24, 161, 265});
    row("id", "Panel1", {16, 24, 137, 20}, "1111", "1000");
    row("idok", "Panel1", {368, 24, 75, 22}, "1111", "1000");
    row("Panel2", "Panel1", {16, 56, 425, 161}, "1110");
    row("wdfiles", "Panel1", {232, 24, 129, 22}, "1111", "1000");
    row("code", "Panel1", {176, 24, 49, 23}, "1111", "1000");
    row("lv1", "display", {8, 8, 17, 233});
    row("lv2", "display", {32, 8, 17, 233});
    row("lv3", "display", {56, 8, 17, 233});
    row("lv4", "display", {80, 8, 17, 233});
    row("lv5", "display", {104, 8, 17, 233});
    row("lv0", "display", {136, 8, 17, 233});
    row("Label5", "display", {8, 248, 144, 14});
    row("Bevel2", "Panel2", {16, 24, 393, 57}, "1110");
    row("tword", "Panel2", {24, 32, 377, 41}, "1110");
    row("YES", "Panel2", {16, 96, 137, 49}, "1110", "0011");
    row("nextwd", "Panel2", {160, 96, 113, 49}, "1100", "0111");
    row("NO", "Panel2", {280, 96, 129, 49}, "1110", "0011");
}

void WindowTest::layout() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, visible);
    QFETCH(QString, enabled);
    // Panel1's client area lies inside its one-pixel border.
    const QRect expected = parent == QLatin1String("Panel1") ? geometry.translated(1, 1) : geometry;

    for (std::size_t i = 0; i < stages.size(); ++i) {
        Window w;
        w.advanceTo(stages[i]);
        const auto* control = w.control(QTest::currentDataTag());
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), expected);
        QCOMPARE(control->isVisibleTo(w.form.get()), visible[i] == QLatin1Char('1'));
        QCOMPARE(control->isEnabled(), enabled[i] == QLatin1Char('1'));
    }
}

namespace {

// The named control that holds the keyboard focus (the focus may sit on an inner part).
QString focusedControl(const QWidget* form) {
    for (QWidget* w = QApplication::focusWidget(); w && w != form; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            return w->objectName();
        }
    }
    return {};
}

QStringList childWidgetNames(const QWidget* parent) {
    QStringList names;
    for (const QObject* child : parent->children()) {
        if (child->isWidgetType() && !child->objectName().startsWith(QLatin1String("qt_"))) {
            names << child->objectName();
        }
    }
    return names;
}

QStringList tabWalk(Window& w, int steps) {
    QStringList walk{focusedControl(w.form.get())};
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        walk << focusedControl(w.form.get());
    }
    return walk;
}

} // namespace

void WindowTest::stackingAndTabOrder() {
    Window w;
    // Later controls lie above earlier ones; frames and labels come first, so lie beneath.
    QCOMPARE(childWidgetNames(w.form.get()), QStringList({"Header", "Panel1", "footer"}));
    QCOMPARE(
        childWidgetNames(w.control("Panel1")),
        QStringList({"score", "Label7", "Label8", "Label10", "Bevel1", "phase", "adjscore",
                     "rawscore", "quit", "display", "id", "idok", "Panel2", "wdfiles", "code"}));
    QCOMPARE(childWidgetNames(w.control("Panel2")),
             QStringList({"Bevel2", "tword", "YES", "nextwd", "NO"}));

    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("quit"));
    // Disabled controls are passed over, and so are the scores while the word panel covers them.
    QCOMPARE(tabWalk(w, 5), QStringList({"quit", "id", "idok", "wdfiles", "code", "quit"}));
    w.advanceTo(Stage::answering);
    w.control("quit")->setFocus();
    QCOMPARE(tabWalk(w, 3), QStringList({"quit", "YES", "NO", "quit"}));
    w.answer(120, "NO");
    w.control("quit")->setFocus();
    QCOMPARE(tabWalk(w, 3), QStringList({"quit", "rawscore", "adjscore", "quit"}));
}

void WindowTest::keyboardOnTheFocusedQuitButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void WindowTest::keyboardOnTheFocusedQuitButton() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    Window w;
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    QCOMPARE(QApplication::focusWidget(), w.control("quit"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(!w.form->isVisible());
}

void WindowTest::fonts_data() {
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("symbols");
    const auto row = [](const char* name, int pixels, bool symbols = false) {
        QTest::newRow(name) << pixels << symbols;
    };
    row("Header", 19);
    row("footer", 11);
    row("version", 11);
    row("Label5", 11);
    row("id", 11);
    row("wdfiles", 11);
    row("code", 11);
    row("rawscore", 19);
    row("adjscore", 19);
    row("tword", 29);
    row("Label7", 27, true);
    row("Label8", 27, true);
    row("Label10", 19, true);
    row("phase", 48, true);
    row("quit", 24, true);
    row("idok", 16, true);
    row("YES", 32, true);
    row("nextwd", 32, true);
    row("NO", 32, true);
}

void WindowTest::fonts() {
    QFETCH(int, pixelSize);
    QFETCH(bool, symbols);
    Window w;
    const QFont font = w.control(QTest::currentDataTag())->font();
    const QFontInfo used(font);
    QCOMPARE(used.pixelSize(), pixelSize);
    QVERIFY(used.bold());
    if (!symbols) {
        // Arial, or the free font with its metrics.
        QVERIFY2(used.family() == QLatin1String("Arial") ||
                     used.family() == QLatin1String("Liberation Sans"),
                 qPrintable(used.family()));
    }
}

void WindowTest::glyphsAreInTheFontThatDrawsThem() {
    Window w;
    const auto check = [](QWidget* widget, std::string_view codes) {
        const QString text = shownText(widget);
        QCOMPARE(text, glyphText(codes));
        const QFont font = widget->font();
        const QRawFont raw = QRawFont::fromFont(font);
        QVERIFY2(raw.isValid(), qPrintable(widget->objectName()));
        QCOMPARE(raw.familyName(), QFontInfo(font).family());
        const QFontMetrics metrics(font);
        for (const char32_t ch : text.toUcs4()) {
            const QString what = widget->objectName() + QLatin1String(" U+") +
                                 QString::number(ch, 16) + QLatin1String(" in ") + raw.familyName();
            QVERIFY2(raw.supportsCharacter(ch), qPrintable(what));
            QVERIFY2(metrics.inFontUcs4(ch), qPrintable(what));
        }
    };
    const std::vector<std::pair<const char*, std::string_view>> fixed{
        {"Label7", "\xF1\xF1\xF1"}, {"Label8", "\xF2\xF2\xF2"},
        {"Label10", "\xF4"},        {"quit", "\xCA"},
        {"idok", "\xC3"},           {"YES", "\x4A"},
        {"nextwd", "\xF0"},         {"NO", "\x4C"},
        {"phase", "\xC3"}};
    for (const auto& [name, codes] : fixed) {
        check(w.control(name), codes);
    }
    // Every sign the phase label can show: the stages and the frames of the end animation.
    w.advanceTo(Stage::ready);
    check(w.control("phase"), "\xF0");
    w.click("nextwd");
    check(w.control("phase"), "\xF3");
    w.answer(120, "NO");
    for (const char* code : {"\xC3", "\xC7", "\xC6", "\xCA"}) {
        w.timer.tick();
        check(w.control("phase"), code);
    }
}

namespace {

// The box around the pixels of `control` drawn in its glyph colour.
QRect inkBox(QWidget* control, const QColor& ink) {
    const QImage image = control->grab().toImage();
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (qAbs(c.red() - ink.red()) < 64 && qAbs(c.green() - ink.green()) < 64 &&
                qAbs(c.blue() - ink.blue()) < 64) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

// Every glyph lies whole inside its control, clear of the edges (and of a button's frame), and
// where a substitute font draws it, in the middle.
void WindowTest::glyphsShowWhole() {
    Window w;
    const bool symbolFont = QFontDatabase::families().contains(QStringLiteral("Wingdings"));
    const auto check = [symbolFont](QWidget* control, const QColor& ink, const char* what) {
        const QRect box = inkBox(control, ink);
        const int edge = qobject_cast<QAbstractButton*>(control) ? 2 : 1;
        const QRect inside = control->rect().adjusted(edge, edge, -edge, -edge);
        const QString where = control->objectName() + QLatin1Char(' ') + QLatin1String(what) +
                              QLatin1String(": ink ") + QString::number(box.left()) +
                              QLatin1Char(',') + QString::number(box.top()) + QLatin1Char(' ') +
                              QString::number(box.width()) + QLatin1Char('x') +
                              QString::number(box.height());
        QVERIFY2(!box.isEmpty(), qPrintable(where));
        QVERIFY2(inside.contains(box), qPrintable(where));
        if (!symbolFont) {
            const QPoint off = box.center() - control->rect().center();
            QVERIFY2(qAbs(off.x()) <= 2 && qAbs(off.y()) <= 2, qPrintable(where));
        }
    };
    const QColor black(0, 0, 0);
    const QColor blue(0, 0, 255);
    for (const char* name : {"Label7", "Label8", "Label10", "quit", "idok"}) {
        check(w.control(name), black, "at start");
    }
    check(w.control("phase"), blue, "set-up sign");
    w.advanceTo(Stage::ready);
    check(w.control("nextwd"), black, "");
    check(w.control("phase"), blue, "ready sign");
    w.click("nextwd");
    check(w.control("YES"), black, "");
    check(w.control("NO"), black, "");
    check(w.control("phase"), blue, "answering sign");
    w.answer(120, "NO");
    for (const char* frame : {"frame 1", "frame 2", "frame 3", "frame 4"}) {
        w.timer.tick();
        check(w.control("phase"), blue, frame);
    }
}

// The version stands just after the name in the header, and covers none of it.
void WindowTest::headerShowsNameAndVersionInFull() {
    Window w;
    auto* header = w.control("Header");
    auto* version = w.control("version");
    const QRect place = version->geometry();
    const QColor silver(192, 192, 192);

    version->hide();
    const QImage bare = header->grab().toImage();
    version->show();
    int nameEnd = -1; // the last column of the name's ink on the version's rows
    for (int y = place.top(); y <= place.bottom(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            const bool ink = !sameColour(bare.pixel(x, y), silver);
            QVERIFY2(!ink || !place.contains(x, y), "the version covers the caption");
            if (ink && x < place.left()) {
                nameEnd = std::max(nameEnd, x);
            }
        }
    }
    QVERIFY(nameEnd > 0);
    QVERIFY2(place.left() - nameEnd <= 4, qPrintable(QString::number(place.left() - nameEnd)));

    const QImage shown = header->grab().toImage();
    const QRect versionInk = inkBox(version, QColor(0, 0, 0));
    QVERIFY(!versionInk.isEmpty());
    QCOMPARE(shown.copy(0, 0, place.left(), shown.height()),
             bare.copy(0, 0, place.left(), bare.height()));
}

void WindowTest::accessibleNamesAndTooltips() {
    Window w;
    const std::vector<std::pair<const char*, const char*>> names{
        {"YES", "Yes"},    {"NO", "No"},     {"nextwd", "Next word"},
        {"idok", "Start"}, {"quit", "Quit"}, {"phase", "Phase: set-up"},
        {"lv1", "1k"},     {"lv2", "2k"},    {"lv3", "3k"},
        {"lv4", "4k"},     {"lv5", "5k"},    {"lv0", "Err"}};
    for (const auto& [control, name] : names) {
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(w.control(control));
        QVERIFY2(access, control);
        QCOMPARE(access->text(QAccessible::Name), QString::fromLatin1(name));
    }
    for (const QWidget* widget : w.form->findChildren<QWidget*>()) {
        const QString expected = widget->objectName() == QLatin1String("quit") ? "quit" : "";
        QVERIFY2(widget->toolTip() == expected, qPrintable(widget->objectName()));
    }
}

namespace {

QStringList accessibleNames(QAccessibleInterface* node) {
    QStringList names{node->text(QAccessible::Name)};
    for (int i = 0; i < node->childCount(); ++i) {
        names += accessibleNames(node->child(i));
    }
    return names;
}

} // namespace

// What a screen reader finds from the window down: the captions, the list choice by its role,
// and each gauge with its level and count.
void WindowTest::accessibilityTree() {
    Window w;
    w.advanceTo(Stage::answering);
    w.answer(6, "YES"); // every gauge at 1

    const QStringList names = accessibleNames(QAccessible::queryAccessibleInterface(w.form.get()));
    for (const char* expected :
         {"Quorvel Murnvale Vocabulary Levels Test", "2.05", "Word list", "1k", "Err"}) {
        QVERIFY2(names.contains(QLatin1String(expected)), expected);
    }
    QVERIFY(std::any_of(names.begin(), names.end(), [](const QString& name) {
        return name.startsWith(QLatin1String("Quorvel 2.05 ")) &&
               name.contains(QLatin1String("vocabulary size"));
    }));

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.control("wdfiles"));
    QCOMPARE(list->role(), QAccessible::ComboBox);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Word list"));
    QCOMPARE(list->text(QAccessible::Value), QStringLiteral("English 5K"));

    for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
             {"lv0", "Err"}, {"lv1", "1k"}, {"lv3", "3k"}, {"lv5", "5k"}}) {
        QAccessibleInterface* gauge = QAccessible::queryAccessibleInterface(w.control(name));
        QCOMPARE(gauge->role(), QAccessible::ProgressBar);
        QCOMPARE(gauge->text(QAccessible::Name), QString::fromLatin1(caption));
        QCOMPARE(gauge->text(QAccessible::Value), QStringLiteral("1"));
        QAccessibleValueInterface* value = gauge->valueInterface();
        QVERIFY2(value, name);
        QCOMPARE(value->currentValue().toInt(), 1);
        QCOMPARE(value->minimumValue().toInt(), 0);
        QCOMPARE(value->maximumValue().toInt(), 20);
    }
}

namespace {

// What a screen reader finds from `node` down, as it finds it: the nodes not marked invisible,
// with their role and name.
void walkShown(QAccessibleInterface* node,
               std::vector<std::pair<QAccessible::Role, QString>>& found) {
    if (node->state().invisible) {
        return;
    }
    found.emplace_back(node->role(), node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i) {
        walkShown(node->child(i), found);
    }
}

} // namespace

void WindowTest::screenReaderTree_data() {
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("phase");
    QTest::newRow("start") << Stage::start << "Phase: set-up";
    QTest::newRow("ready") << Stage::ready << "Phase: ready";
    QTest::newRow("answering") << Stage::answering << "Phase: answering";
    QTest::newRow("end") << Stage::end << "Phase: finished";
}

// The window walked as a screen reader walks it: a window named by its caption, the logo, the
// phase sign with its state, the scores named with their numbers, and no arrow read out.
void WindowTest::screenReaderTree() {
    QFETCH(Stage, stage);
    QFETCH(QString, phase);
    Window w;
    w.advanceTo(stage);
    if (stage == Stage::end) {
        w.timer.tick(); // the phase sign turns: still finished
    }

    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(w.form.get());
    QCOMPARE(root->role(), QAccessible::Window);
    QCOMPARE(root->text(QAccessible::Name), QStringLiteral("Quorvel v 2.05"));

    std::vector<std::pair<QAccessible::Role, QString>> found;
    walkShown(root, found);
    const auto has = [&found](QAccessible::Role role, const QString& name) {
        return std::find(found.begin(), found.end(), std::pair{role, name}) != found.end();
    };
    QVERIFY(has(QAccessible::Graphic, QStringLiteral("Murnvale logo")));
    QVERIFY2(has(QAccessible::StaticText, phase), qPrintable(phase));

    const QString arrows = glyphText("\xF1\xF2\xF4");
    for (const auto& [role, name] : found) {
        for (const QChar arrow : arrows) {
            QVERIFY2(!name.contains(arrow), qPrintable(name));
        }
    }

    const QString raw = w.control<QAbstractButton>("rawscore")->text();
    const QString adjusted = w.control<QAbstractButton>("adjscore")->text();
    const auto scoreName = [](const char* what, const QString& shown) {
        return shown.isEmpty() ? QString::fromLatin1(what)
                               : QString::fromLatin1(what) + QLatin1Char(' ') + shown;
    };
    if (stage == Stage::end) {
        QVERIFY(!raw.isEmpty());
        QVERIFY(has(QAccessible::Button, scoreName("Raw score", raw)));
        QVERIFY(has(QAccessible::Button, scoreName("Adjusted score", adjusted)));
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(w.control("rawscore"))->text(QAccessible::Name),
             scoreName("Raw score", raw));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.control("adjscore"))->text(QAccessible::Name),
             scoreName("Adjusted score", adjusted));
}

// Under a dark desktop theme the window keeps its colours, its buttons' faces and captions too:
// it looks exactly as under the light one.
void WindowTest::themeDoesNotChangeTheColours() {
    const QImage light = [] {
        Window w;
        return w.form->grab().toImage();
    }();
    const QPalette before = QApplication::palette();
    QPalette dark(QColor(230, 230, 230), QColor(45, 45, 45));
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::ButtonText, QColor(250, 250, 250));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    QApplication::setPalette(dark);
    const QImage themed = [] {
        Window w;
        return w.form->grab().toImage();
    }();
    QApplication::setPalette(before);
    // QUORVEL_TEST_SHOTS names a folder to keep both pictures in, to look at.
    if (const QString shots = qEnvironmentVariable("QUORVEL_TEST_SHOTS"); !shots.isEmpty()) {
        light.save(shots + QStringLiteral("/light-theme.png"));
        themed.save(shots + QStringLiteral("/dark-theme.png"));
    }
    QCOMPARE(themed.size(), light.size());
    QVERIFY(themed == light);
}

void WindowTest::wholeTest_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("typed"); // null: the name box is left alone
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("dataFile");
    QTest::addColumn<QList<int>>("gauges"); // lv0 to lv5
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("adjusted");
    QTest::addColumn<QByteArray>("written");

    const QList<int> full{20, 20, 20, 20, 20, 20};
    const QList<int> none{0, 0, 0, 0, 0, 0};
    QTest::newRow("all yes, typed name")
        << 0 << QStringLiteral("Zo\u00EB\u20AC") << "YES" << true << full << "5000"
        << "0"
        << QByteArray("Zo\xEB\x80 : 5000: 0: English 5K "
                      "20 20 20 20 20: 20 \r\n");
    QTest::newRow("all no, name as it starts") << 0 << QString() << "NO" << true << none << "0"
                                               << "0"
                                               << QByteArray("Zembrovik: 0: 0: English 5K "
                                                             "0 0 0 0 0: 0 \r\n");
    QTest::newRow("list with a cedilla, name box clicked")
        << 1 << QStringLiteral("") << "NO" << true << none << "0"
        << "0"
        << QByteArray(" : 0: 0: Fran\xE7"
                      "ais 5K 0 0 0 0 0: 0 \r\n");
    QTest::newRow("typed name outside the code page, accent typed apart")
        << 0 << QStringLiteral("Bo\u03A9 Le\u0301a") << "NO" << true << none << "0"
        << "0"
        << QByteArray("Bo? L\xE9"
                      "a : 0: 0: English 5K 0 0 0 0 0: 0 \r\n");
    QTest::newRow("no data file") << 0 << QString() << "YES" << false << full << "5000"
                                  << "0" << QByteArray("<none>");
}

void WindowTest::wholeTest() {
    QFETCH(int, list);
    QFETCH(QString, typed);
    QFETCH(QString, answer);
    QFETCH(bool, dataFile);
    QFETCH(QList<int>, gauges);
    QFETCH(QString, raw);
    QFETCH(QString, adjusted);
    QFETCH(QByteArray, written);

    Window w;
    w.writeWordFile(list, harness::wordFile());
    if (dataFile) {
        w.createDataFile();
    }
    if (!typed.isNull()) {
        w.click("id");
        harness::type(w.control("id"), typed);
    }
    w.control<QComboBox>("wdfiles")->setCurrentIndex(list);
    w.advanceTo(Stage::end, answer.toLatin1().constData());

    QVERIFY(w.messages.shown.empty());
    QCOMPARE(w.state().nextwd, 121);
    QVERIFY(!w.control("Panel2")->isVisible());
    QCOMPARE(w.control<QAbstractButton>("rawscore")->text(), raw);
    QCOMPARE(w.control<QAbstractButton>("adjscore")->text(), adjusted);
    // A screen reader reads each score with what it is.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.control("rawscore"))->text(QAccessible::Name),
             QStringLiteral("Raw score ") + raw);
    QCOMPARE(QAccessible::queryAccessibleInterface(w.control("adjscore"))->text(QAccessible::Name),
             QStringLiteral("Adjusted score ") + adjusted);
    for (int level = 0; level < 6; ++level) {
        const QByteArray name = "lv" + QByteArray::number(level);
        QCOMPARE(w.control<quorvel::ui::Gauge>(name.constData())->value(), gauges[level]);
    }
    QCOMPARE(w.dataFileContent(), written);
    QCOMPARE(w.timer.starts, 1);
    QCOMPARE(w.timer.interval, std::chrono::milliseconds(500));
}

namespace {

// Why the keyboard focus cannot be seen, or nothing when it can: it sits on a control that is
// shown, enabled and not under the word panel, and the control marks it (a button its focus
// frame, a box its yellow border).
QString unseenFocus(const Window& w) {
    const QString name = focusedControl(w.form.get());
    if (name.isEmpty()) {
        return QStringLiteral("no control has the focus");
    }
    QWidget* control = w.control(name.toLatin1().constData());
    if (!control->isVisibleTo(w.form.get()) || !control->isEnabled()) {
        return name + QLatin1String(" is hidden or disabled");
    }
    if (w.control("Panel2")->isVisible() &&
        (name == QLatin1String("rawscore") || name == QLatin1String("adjscore"))) {
        return name + QLatin1String(" is under the word panel");
    }
    if (qobject_cast<QAbstractButton*>(control)) {
        QStyleOption option;
        option.initFrom(control);
        if (!option.state.testFlag(QStyle::State_HasFocus) ||
            !option.state.testFlag(QStyle::State_KeyboardFocusChange)) {
            return name + QLatin1String(" shows no focus frame");
        }
    } else {
        const QImage image = control->grab().toImage();
        if (!sameColour(image.pixel(0, image.height() / 2), QColor(255, 255, 0))) {
            return name + QLatin1String(" shows no focus border");
        }
    }
    return {};
}

} // namespace

// A whole test with the Tab key and the space bar alone (and the name typed), the focus to be seen
// at every step.
void WindowTest::wholeTestByKeyboard() {
    Window w;
    w.createDataFile();
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("id"));
    QCOMPARE(unseenFocus(w), QString());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Kim"));
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("idok"));
    QCOMPARE(unseenFocus(w), QString());

    press(Qt::Key_Space); // start
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("nextwd"));
    QCOMPARE(unseenFocus(w), QString());
    press(Qt::Key_Space); // the first item
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("YES"));
    QCOMPARE(w.state().nextwd, 1);

    for (int i = 0; i < 120; ++i) {
        if (i == 60) {
            press(Qt::Key_Tab);
            QCOMPARE(focusedControl(w.form.get()), QStringLiteral("NO"));
        }
        QCOMPARE(unseenFocus(w), QString());
        press(Qt::Key_Space);
    }

    QVERIFY(w.messages.shown.empty());
    QVERIFY(!w.control("Panel2")->isVisible());
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("rawscore"));
    QCOMPARE(unseenFocus(w), QString());
    QVERIFY(w.dataFileContent().startsWith("Kim: "));
    QVERIFY(!w.control<QAbstractButton>("rawscore")->text().isEmpty());

    press(Qt::Key_Space); // the scores do nothing
    QVERIFY(w.form->isVisible());
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("adjscore"));
    QCOMPARE(unseenFocus(w), QString());
    press(Qt::Key_Tab);
    QCOMPARE(focusedControl(w.form.get()), QStringLiteral("quit"));
    QCOMPARE(unseenFocus(w), QString());
    press(Qt::Key_Space);
    QVERIFY(!w.form->isVisible());
}

void WindowTest::nameBoxClick() {
    Window w;
    auto* id = w.control<QLineEdit>("id");
    QCOMPARE(id->text(), QStringLiteral("Zembrovik"));
    w.click("id");
    QCOMPARE(id->text(), QStringLiteral(" "));
    QCOMPARE(id->cursorPosition(), 0);
    QTest::keyClicks(id, QStringLiteral("Ann"));
    QCOMPARE(id->text(), QStringLiteral("Ann "));
    w.click("id");
    QCOMPARE(id->text(), QStringLiteral(" "));
    harness::type(id, QStringLiteral("Bo\u03A9"));

    w.advanceTo(Stage::ready);
    w.click("id");
    QCOMPARE(id->text(), QStringLiteral("Bo\u03A9 "));
}

void WindowTest::disabledControlsIgnoreClicks() {
    Window w;
    for (const char* control : {"YES", "NO", "nextwd"}) {
        w.click(control);
    }
    QCOMPARE(w.state().nextwd, 0);
    QVERIFY(phaseShows(w, "\xC3"));

    w.click("idok");
    // A second start would fail to load the word file, now gone, and say so.
    QVERIFY(std::filesystem::remove(quorvel::testing::listFile(w.dir.path(), 0)));
    w.click("idok");
    w.click("YES");
    QCOMPARE(w.state().lv, quorvel::Counts{});
    QCOMPARE(w.state().nextwd, 0);
    QVERIFY(w.messages.shown.empty());
}

void WindowTest::quitEndsTheProgramAtEveryStage_data() {
    QTest::addColumn<Stage>("stage");
    QTest::newRow("start") << Stage::start;
    QTest::newRow("ready") << Stage::ready;
    QTest::newRow("answering") << Stage::answering;
    QTest::newRow("end") << Stage::end;
}

void WindowTest::quitEndsTheProgramAtEveryStage() {
    QFETCH(Stage, stage);
    Window w;
    w.createDataFile();
    w.advanceTo(stage, "NO");
    w.click("quit");
    QVERIFY(!w.form->isVisible());
    if (stage != Stage::end) {
        QCOMPARE(w.dataFileContent(), QByteArray()); // an unfinished test leaves no trace
    }
}

void WindowTest::missingWordFileThenRetry() {
    Window w;
    auto* list = w.control<QComboBox>("wdfiles");
    list->setCurrentIndex(3);
    w.click("idok");

    QCOMPARE(w.messages.shown.size(), std::size_t{1});
    QCOMPARE(w.messages.shown[0].title, QStringLiteral("quorvel_ui_window_test"));
    QCOMPARE(w.messages.shown[0].text,
             QStringLiteral("Cannot open file quorvel_res/spanish5K.txt."));
    for (const char* control : {"id", "wdfiles", "code", "idok"}) {
        QVERIFY2(w.control(control)->isEnabled(), control);
    }
    QVERIFY(!w.control("nextwd")->isEnabled());
    QVERIFY(phaseShows(w, "\xC3"));

    list->setCurrentIndex(0);
    w.click("idok");
    QCOMPARE(w.messages.shown.size(), std::size_t{1});
    QVERIFY(w.control("nextwd")->isEnabled());
    QVERIFY(!w.control("idok")->isEnabled());
    QVERIFY(phaseShows(w, "\xF0"));
    QCOMPARE(w.state().Header, std::string("English 5K"));
}

void WindowTest::yesOnEmptyItemThenNo() {
    Window w(harness::wordFile(5)); // every set has one empty item
    w.advanceTo(Stage::answering);
    for (int i = 0; i < 6 && !w.state().twordMark.empty(); ++i) {
        w.click("NO");
    }
    QVERIFY(w.state().twordMark.empty());
    const int shown = w.state().nextwd;
    const quorvel::Counts counts = w.state().lv;

    w.click("YES");
    w.click("YES");
    QCOMPARE(w.messages.shown.size(), std::size_t{2});
    QCOMPARE(w.messages.shown[1].text, QStringLiteral("'' is not a valid integer value."));
    QCOMPARE(w.state().nextwd, shown);
    QCOMPARE(w.state().lv, counts);
    QCOMPARE(w.control<QLabel>("tword")->text(), QString());

    w.click("NO");
    QCOMPARE(w.messages.shown.size(), std::size_t{2});
    QCOMPARE(w.state().nextwd, shown + 1);
    QVERIFY(w.control("YES")->isEnabled());
}

void WindowTest::unwritableDataFileIsReported() {
    Window w;
#ifdef _WIN32
    // A data file that another program holds open for writing: a sharing violation.
    w.createDataFile();
    const HANDLE other =
        ::CreateFileW(reinterpret_cast<const wchar_t*>(w.dataFile().utf16()), GENERIC_WRITE,
                      FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(other != INVALID_HANDLE_VALUE);
    const auto expected = QStringLiteral("I/O error 32.");
#else
    // A data file that no one, root included, can write to: the disk is full.
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), w.dataFile()));
    const auto expected = QStringLiteral("I/O error 28.");
#endif
    w.advanceTo(Stage::end);
#ifdef _WIN32
    ::CloseHandle(other);
#endif

    QCOMPARE(w.messages.shown.size(), std::size_t{1});
    QCOMPARE(w.messages.shown[0].text, expected);
    // The scores are on show and the animation runs all the same.
    QCOMPARE(w.control<QAbstractButton>("rawscore")->text(), QStringLiteral("5000"));
    QVERIFY(!w.control("Panel2")->isVisible());
    QCOMPARE(w.timer.starts, 1);
}

namespace {
// Notes what the data file holds when the widget it watches is first painted.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(const Window& w) : w_(w) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !dataFileThen) {
            dataFileThen = w_.dataFileContent();
        }
        return QObject::eventFilter(watched, event);
    }
    std::optional<QByteArray> dataFileThen;

private:
    const Window& w_;
};
} // namespace

// A slow medium must not keep the scores from the candidate: they are on the screen before the
// data file is opened.
void WindowTest::scoresArePaintedBeforeTheDataFileIsTouched() {
    Window w;
    w.createDataFile();
    w.advanceTo(Stage::answering);
    w.answer(119, "NO");
    FirstPaint paint(w);
    w.control("adjscore")->installEventFilter(&paint);
    w.click("NO");
    QTRY_VERIFY(paint.dataFileThen.has_value());
    QCOMPARE(*paint.dataFileThen, QByteArray());
    QVERIFY(w.dataFileContent().endsWith(": 0: 0: English 5K 0 0 0 0 0: 0 \r\n"));
}

void WindowTest::noTimerLeftStopsTheEnd() {
    Window w;
    w.createDataFile();
    w.timer.refuse = true;
    w.advanceTo(Stage::end);

    QCOMPARE(w.messages.shown.size(), std::size_t{1});
    QCOMPARE(w.messages.shown[0].text, QStringLiteral("Not enough timers available."));
    QVERIFY(w.control("Panel2")->isVisible());
    QCOMPARE(w.control<QAbstractButton>("rawscore")->text(), QString());
    QCOMPARE(w.dataFileContent(), QByteArray());
}

void WindowTest::phaseSignThroughATestAndTheEndAnimation() {
    Window w;
    const auto shows = [&w](const char* code) { return phaseShows(w, code); };
    QVERIFY(shows("\xC3"));
    w.click("idok");
    QVERIFY(shows("\xF0"));
    w.click("nextwd");
    QVERIFY(shows("\xF3"));
    w.answer(120, "NO");
    QCOMPARE(w.timer.starts, 1);
    QCOMPARE(w.timer.interval, std::chrono::milliseconds(500));
    QVERIFY(shows("\xF3")); // until the first tick

    for (const char* frame : {"\xC3", "\xC7", "\xC6", "\xCA", "\xC3", "\xC7"}) {
        w.timer.tick();
        QVERIFY2(shows(frame), qPrintable(QString::number(uchar(frame[0]), 16)));
    }

    // The score buttons take clicks but do nothing.
    w.click("rawscore");
    w.click("adjscore");
    QVERIFY(w.messages.shown.empty());
    QCOMPARE(w.state().nextwd, 121);
    QVERIFY(w.form->isVisible());
}

void WindowTest::pixels() {
    Window w;
    QWidget* form = w.form.get();
    const auto pixel = [form](const QImage& image, QWidget* control, QPoint at) {
        return image.pixel(control->mapTo(form, at));
    };
    const quorvel::ui::Gauge* lv1 = w.control<quorvel::ui::Gauge>("lv1");
    auto* lv1w = w.control("lv1");
    auto* lv0w = w.control("lv0");
    const int bottom = lv1->height() - 2; // last row inside the border
    const auto blackPixelsIn = [&](const QImage& image, QWidget* control) {
        int black = 0;
        for (int y = 0; y < control->height(); ++y) {
            for (int x = 0; x < control->width(); ++x) {
                const QColor c(pixel(image, control, {x, y}));
                black += c.red() < 48 && c.green() < 48 && c.blue() < 48 ? 1 : 0;
            }
        }
        return black;
    };

    QImage image = form->grab().toImage();
    QVERIFY(sameColour(image.pixel(2, 2), QColor(0, 0, 128)));
    QVERIFY(sameColour(image.pixel(320, 52), QColor(0, 0, 128)));
    QVERIFY(sameColour(pixel(image, w.control("display"), {3, 3}), QColor(255, 255, 0)));
    QVERIFY(sameColour(pixel(image, w.control("phase"), {1, 1}), QColor(255, 255, 0)));
    QVERIFY(sameColour(pixel(image, w.control("tword"), {1, 1}), QColor(0, 0, 128)));
    QVERIFY(sameColour(pixel(image, lv1w, {0, 0}), Qt::black));
    QVERIFY(sameColour(pixel(image, lv1w, {8, bottom}), QColor(192, 192, 192)));
    // Covered by the word panel: the score frame and the arrow rows.
    QVERIFY(sameColour(pixel(image, w.control("score"), {5, 0}), QColor(192, 192, 192)));
    QCOMPARE(blackPixelsIn(image, w.control("Label7")), 0);

    // After the first set every gauge stands at 1: 11 of its 231 inner rows.
    w.advanceTo(Stage::answering);
    w.answer(6, "YES");
    image = form->grab().toImage();
    QVERIFY(sameColour(pixel(image, lv1w, {8, bottom}), QColor(0, 0, 128)));
    QVERIFY(sameColour(pixel(image, lv1w, {8, bottom - 10}), QColor(0, 0, 128)));
    QVERIFY(sameColour(pixel(image, lv1w, {8, bottom - 11}), QColor(192, 192, 192)));
    QVERIFY(sameColour(pixel(image, lv0w, {8, bottom}), Qt::black));
    QVERIFY(sameColour(pixel(image, lv0w, {8, bottom - 11}), QColor(192, 192, 192)));

    // At the end the word panel is gone and the score area shows.
    w.answer(114, "YES");
    image = form->grab().toImage();
    QVERIFY(sameColour(pixel(image, w.control("score"), {5, 0}), QColor(128, 128, 128)));
    QVERIFY(blackPixelsIn(image, w.control("Label7")) > 20);
    QVERIFY(sameColour(pixel(image, lv1w, {8, 1}), QColor(0, 0, 128)));
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
