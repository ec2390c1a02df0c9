// SPDX-License-Identifier: GPL-3.0-or-later
// How the window shows an error: a message box with a stop icon and an OK button, its title
// made from the program file's name and its text from the error's message.
#pragma once

#include <QString>
#include <string>

class QWidget;

namespace quorvel::ui {

// Where the window shows an error.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows `message` under `title` with a stop icon and an OK button over `window`, and returns
    // once it is closed.
    virtual void showError(QWidget& window, const QString& title, const QString& message) = 0;
};

// A modal message box.
class MessageBoxSink final : public MessageSink {
public:
    void showError(QWidget& window, const QString& title, const QString& message) override;
};

// Title of the error box: the program file's name without its folder, cut at its first ".",
// with every character after the first in lower case (the first stays as it is).
[[nodiscard]] QString messageTitle(const QString& programFile);

// An error message as shown: a full stop is added when the message is not empty and its last
// byte is greater than that of ".".
[[nodiscard]] std::string withFullStop(std::string message);

} // namespace quorvel::ui
