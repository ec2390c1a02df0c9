// SPDX-License-Identifier: GPL-3.0-or-later
#include "Uquorvel.h"
#include "application.h"
#include "errorbox.h"
#include "quorvel/version.h"
#include "ticker.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVEL_APP_ID));
    quorvel::ui::prepareApplication();
    const quorvel::SystemClock clock;
    quorvel::ui::QtTicker timer;
    quorvel::ui::MessageBoxSink messages;
    quorvel::ui::TForm1 form(clock, timer, messages);
    form.show();
    return QApplication::exec();
}
