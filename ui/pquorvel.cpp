// SPDX-License-Identifier: GPL-3.0-or-later
#include "Uquorvel.h"
#include "application.h"
#include "commandline.h"
#include "errorbox.h"
#include "quorvel/version.h"
#include "ticker.h"

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

namespace {
// A windowed program on Windows has no standard output of its own: what it prints goes to the
// console it was started from, when there is one (and stays where it was redirected to).
void useStartingConsole() {
#ifdef _WIN32
    if (::GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && ::AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
#endif
}
} // namespace

int main(int argc, char* argv[]) {
    useStartingConsole();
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
