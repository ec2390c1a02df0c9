// SPDX-License-Identifier: GPL-3.0-or-later
#include "Uquorvel.h"
#include "application.h"
#include "commandline.h"
#include "errorbox.h"
#include "quorvel/version.h"
#include "ticker.h"

#include <QApplication>
#include <filesystem>
#include <iostream>
#include <system_error>

int main(int argc, char* argv[]) {
    switch (quorvel::ui::requestOf(argc, argv)) {
    case quorvel::ui::Request::help:
        std::cout << quorvel::ui::helpText() << std::flush;
        return std::cout ? 0 : 1;
    case quorvel::ui::Request::version:
        std::cout << quorvel::ui::versionText() << std::flush;
        return std::cout ? 0 : 1;
    case quorvel::ui::Request::start:
        break;
    }
    std::error_code error;
    if (const auto hint = quorvel::ui::startHint(std::filesystem::current_path(error))) {
        std::cerr << *hint;
    }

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
