// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the real window exactly as the program does and quits as soon as it is first
// painted; `startup_bench empty` does the same with an empty widget of the same size, the
// baseline that start-up is measured against.
#include "Uquorvel.h"
#include "application.h"
#include "errorbox.h"
#include "ticker.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <memory>

namespace {

// Ends the event loop once the watched widget has been painted for the first time.
class QuitAfterFirstPaint final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QTimer::singleShot(0, this, [] { QApplication::quit(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool empty = argc > 1 && std::strcmp(argv[1], "empty") == 0;
    QApplication app(argc, argv);
    quorvel::ui::prepareApplication();

    const quorvel::SystemClock clock;
    quorvel::ui::QtTicker timer;
    quorvel::ui::MessageBoxSink messages;
    std::unique_ptr<QWidget> window;
    if (empty) {
        window = std::make_unique<QWidget>();
        window->setFixedSize(646, 384);
    } else {
        window = std::make_unique<quorvel::ui::TForm1>(clock, timer, messages);
    }
    QuitAfterFirstPaint quitter;
    window->installEventFilter(&quitter);
    window->show();
    return QApplication::exec();
}
