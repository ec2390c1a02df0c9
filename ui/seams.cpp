#include "seams.h"

#include <QFileInfo>
#include <QMessageBox>
#include <utility>

namespace quorvel::ui {

void MessageBoxSink::showError(const QString& title, const QString& message) {
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent_);
    box.exec();
}

QtTicker::QtTicker() {
    timer_.setObjectName(QStringLiteral("Timer1"));
    timer_.setTimerType(Qt::CoarseTimer);
}

bool QtTicker::start(std::chrono::milliseconds interval, std::function<void()> tick) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(tick));
    timer_.start(interval);
    return timer_.isActive();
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
