// SPDX-License-Identifier: GPL-3.0-or-later
#include "Uquorvel.h"

#include "accessible.h"
#include "controls.h"
#include "errorbox.h"
#include "quorvel/error.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QShowEvent>
#include <utility>

namespace quorvel::ui {

namespace {
constexpr int clientWidth = 646;
constexpr int clientHeight = 384;
const char* const initialByeRing = "\xC3\xC7\xC6\xCA";

// While another program holds the data file or the item record, the window goes on painting
// (the scores, the turning phase sign) but takes no clicks or keys until the wait is over.
quorvel::AppendPolicy paintWhileWaiting() {
    quorvel::AppendPolicy files;
    files.whileWaiting = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return files;
}
} // namespace

TForm1::TForm1(const quorvel::Clock& clock, Ticker& timer, MessageSink& messages,
               std::filesystem::path workDir)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      scale_(Scale::fittingScreen({clientWidth, clientHeight})),
      view_(controls_, timer, [this] { Timer1Timer(); }),
      run_(view_, clock, std::move(workDir), paintWhileWaiting()), messages_(messages),
      byeRing_(initialByeRing) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel v ") + programVersion);
    setWindowIcon(QIcon(QStringLiteral(":/quorvel/quorvel.png")));
    setFixedSize(scale_.px(clientWidth), scale_.px(clientHeight));
    setAutoFillBackground(true);
    setPalette(windowPalette());
    setColours(this, colour::navy, colour::black);
    setFont(scale_.textFont());
    installAccessibleInterfaces();

    controls_ = buildControls(*this, scale_);
    connectControls();
    controls_.quit->setFocus();
}

TForm1::~TForm1() = default;

void TForm1::connectControls() {
    connect(controls_.id, &NameBox::clicked, this, &TForm1::idClick);
    connect(controls_.idok, &QPushButton::clicked, this, &TForm1::idokClick);
    connect(controls_.nextwd, &QPushButton::clicked, this, &TForm1::nextwdClick);
    connect(controls_.YES, &QPushButton::clicked, this, &TForm1::YESClick);
    connect(controls_.NO, &QPushButton::clicked, this, &TForm1::NOClick);
    connect(controls_.quit, &QPushButton::clicked, this, &TForm1::quitClick);
}

void TForm1::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(placeOnScreen(screen->availableGeometry(), frameGeometry().size()));
    }
}

void TForm1::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !shownBefore_) {
        shownBefore_ = true;
        centreOnScreen();
    }
    QWidget::showEvent(event);
}

template <typename Step> void TForm1::runStep(Step&& step) {
    try {
        step();
    } catch (const quorvel::Error& error) {
        messages_.showError(*this, messageTitle(QCoreApplication::applicationFilePath()),
                            fromCp1252(withFullStop(error.message())));
    }
}

void TForm1::idClick() {
    controls_.id->setText(QStringLiteral(" "));
    controls_.id->setCursorPosition(0);
}

void TForm1::idokClick() {
    runStep([this] { run_.idok(); });
}

void TForm1::nextwdClick() {
    runStep([this] { run_.nextwd(); });
    // The arrow hides on its first click; the focus goes on to the yes button.
    if (controls_.nextwd->isHidden() && controls_.YES->isEnabled()) {
        controls_.YES->setFocus(Qt::OtherFocusReason);
    }
}

void TForm1::YESClick() {
    runStep([this] { run_.YES(); });
}

void TForm1::NOClick() {
    runStep([this] { run_.NO(); });
}

void TForm1::quitClick() {
    close();
}

void TForm1::Timer1Timer() {
    runStep([this] { Bye(); });
}

void TForm1::Bye() {
    const char first = byeRing_.front();
    controls_.phase->setCodes(std::string_view(&first, 1));
    byeRing_ = byeRing_.substr(1) + first;
}

} // namespace quorvel::ui
