#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace quorvel::ui {

// Where the window shows an error.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows `message` under `title` with a stop icon and an OK button, and returns once closed.
    virtual void showError(const QString& title, const QString& message) = 0;
};

// A modal message box over the window.
class MessageBoxSink final : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent) : parent_(parent) {}
    void showError(const QString& title, const QString& message) override;

private:
    QWidget* parent_; // not owned
};

// A repeating timer.
class Ticker {
public:
    virtual ~Ticker() = default;
    // Starts calling `tick` every `interval`; false when no timer can be had.
    [[nodiscard]] virtual bool start(std::chrono::milliseconds interval,
                                     std::function<void()> tick) = 0;
};

class QtTicker final : public Ticker {
public:
    QtTicker();
    [[nodiscard]] bool start(std::chrono::milliseconds interval,
                             std::function<void()> tick) override;

private:
    QTimer timer_;
};

// Title of the error box: the program file's name without its folder, cut at its first ".",
// with every character after the first in lower case (the first stays as it is).
[[nodiscard]] QString messageTitle(const QString& programFile);

// An error message as shown: a full stop is added when the message is not empty and its last
// byte is greater than that of ".".
[[nodiscard]] std::string withFullStop(std::string message);

} // namespace quorvel::ui
