// SPDX-License-Identifier: GPL-3.0-or-later
#include "glyphs.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quorvel::ui {

namespace {

constexpr std::array<std::pair<unsigned char, char32_t>, 11> equivalents{{
    {0x4A, U'\u263A'}, // smiling face
    {0x4C, U'\u2639'}, // frowning face
    {0xC3, U'\u2BB0'}, // ribbon arrows, bent
    {0xC6, U'\u2BB3'},
    {0xC7, U'\u2BB4'},
    {0xCA, U'\u2BB7'},
    {0xF0, U'\u21E8'}, // white arrows: right, up, down, left and right, up and down
    {0xF1, U'\u21E7'},
    {0xF2, U'\u21E9'},
    {0xF3, U'\u2B04'},
    {0xF4, U'\u21F3'},
}};

// Installed fonts that hold symbol glyphs, best first.
const QStringList& symbolCandidates() {
    static const QStringList candidates{"DejaVu Sans", "Noto Sans Symbols2", "Noto Sans Symbols",
                                        "Symbola", "FreeSerif"};
    return candidates;
}

bool holdsAll(const QString& family, const QString& text) {
    QFont font(family);
    font.setBold(true);
    font.setPixelSize(32);
    font.setStyleStrategy(QFont::NoFontMerging);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid() || raw.familyName().compare(family, Qt::CaseInsensitive) != 0) {
        return false;
    }
    for (const char32_t ch : text.toUcs4()) {
        if (!raw.supportsCharacter(ch)) {
            return false;
        }
    }
    return true;
}

bool symbolFontInstalled() {
    static const bool installed =
        QFontDatabase::families().contains(symbolFamily, Qt::CaseInsensitive);
    return installed;
}

} // namespace

char32_t glyphEquivalent(unsigned char code) {
    for (const auto& [wing, uni] : equivalents) {
        if (wing == code) {
            return uni;
        }
    }
    return code;
}

Glyphs glyphs(std::string_view codes) {
    if (symbolFontInstalled()) {
        QString text;
        for (const char code : codes) {
            text.append(QChar(static_cast<unsigned char>(code)));
        }
        return {symbolFamily, text};
    }

    QString text;
    for (const char code : codes) {
        const char32_t ch = glyphEquivalent(static_cast<unsigned char>(code));
        text.append(QString::fromUcs4(&ch, 1));
    }
    static QHash<QString, QString> chosen;
    if (const auto found = chosen.constFind(text); found != chosen.constEnd()) {
        return {*found, text, true};
    }
    QString family = symbolCandidates().front();
    for (const QString& candidate : symbolCandidates()) {
        if (holdsAll(candidate, text)) {
            family = candidate;
            break;
        }
    }
    chosen.insert(text, family);
    return {family, text, true};
}

void drawFitted(QPainter& painter, const QRect& area, const QFont& font, const QString& text) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF ink = path.boundingRect();
    if (ink.isEmpty() || area.isEmpty()) {
        return;
    }
    const qreal factor = std::min({1.0, area.width() / ink.width(), area.height() / ink.height()});
    const QRectF centre = QRectF(area);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    if (factor < 1.0) {
        painter.translate(centre.center());
        painter.scale(factor, factor);
        painter.translate(-ink.center());
        painter.drawText(QPointF(0, 0), text);
    } else {
        // Whole pixels keep the glyph as sharp as the font draws it.
        const QPointF origin = centre.center() - ink.center();
        painter.drawText(QPointF(std::round(origin.x()), std::round(origin.y())), text);
    }
    painter.restore();
}

} // namespace quorvel::ui
