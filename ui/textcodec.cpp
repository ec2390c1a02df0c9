// SPDX-License-Identifier: GPL-3.0-or-later
#include "textcodec.h"

#include "quorvel/cp1252.h"

#include <QList>

namespace quorvel::ui {

QString fromCp1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) {
        text.append(QChar(
            static_cast<char16_t>(quorvel::cp1252ToUnicode(static_cast<unsigned char>(byte)))));
    }
    return text;
}

std::string toCp1252(const QString& text) {
    const QString composed = text.normalized(QString::NormalizationForm_C);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(composed.size()));
    for (const char32_t ch : composed.toUcs4()) {
        bytes.push_back(static_cast<char>(quorvel::unicodeToCp1252(ch).value_or('?')));
    }
    return bytes;
}

} // namespace quorvel::ui
