// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorbox.h"

#include <QFileInfo>
#include <QMessageBox>

namespace quorvel::ui {

void MessageBoxSink::showError(QWidget& window, const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, &window);
    box.exec();
}

QString messageTitle(const QString& programFile) {
    QString name = QFileInfo(programFile).fileName();
    if (const qsizetype dot = name.indexOf(QLatin1Char('.')); dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

std::string withFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message.push_back('.');
    }
    return message;
}

} // namespace quorvel::ui
