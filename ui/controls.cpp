// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls.h"

#include "glyphs.h"
#include "style.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quorvel::ui {

namespace {

// Draws a one-pixel frame just inside `r`: top and left edges in `topLeft`, bottom and right
// edges in `bottomRight`.
void frame(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

// Shows the symbol-font `codes` on `control` in a bold font `pixels` high. True when the
// glyphs are substitutes, which the control's paintEvent fits in with drawFitted.
template <class Control> bool showGlyphs(Control& control, std::string_view codes, int pixels) {
    const Glyphs g = glyphs(codes);
    control.setFont(boldFont(g.family, pixels));
    control.setText(g.text);
    return g.substituted;
}

} // namespace

Panel::Panel(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The controls on the panel draw their edges against its colour.
    QPalette own = palette();
    own.setColor(QPalette::Window, colour_);
    own.setColor(QPalette::WindowText, colour::black);
    setPalette(own);
    setContentsMargins(1, 1, 1, 1); // inside the raised edge
}

void Panel::setCaption(const QString& caption, Qt::Alignment alignment) {
    caption_ = caption;
    setAccessibleName(caption.simplified());
    alignment_ = alignment;
    update();
}

void Panel::setBorder(bool border) {
    border_ = border;
    const int inside = border ? 2 : 1;
    setContentsMargins(inside, inside, inside, inside);
    update();
}

void Panel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QRect r = rect();
    painter.fillRect(r, colour_);
    if (border_) {
        frame(painter, r, colour::black, colour::black);
        r.adjust(1, 1, -1, -1);
    }
    frame(painter, r, colour::highlight, colour::shadow);
    if (!caption_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(contentsRect(),
                         static_cast<int>(alignment_ | Qt::AlignVCenter | Qt::TextSingleLine),
                         caption_);
    }
}

Bevel::Bevel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Bevel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    frame(painter, rect(), colour::shadow, colour::highlight);
}

Label::Label(const QColor& background, const QColor& text, QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(true);
    setColours(this, background, text);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
}

GlyphLabel::GlyphLabel(const QColor& background, const QColor& text, int pixels, QWidget* parent)
    : Label(background, text, parent), pixels_(pixels) {}

void GlyphLabel::setCodes(std::string_view codes) {
    codes_ = codes;
    fitted_ = showGlyphs(*this, codes, pixels_);
}

void GlyphLabel::paintEvent(QPaintEvent* event) {
    if (!fitted_) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    drawFitted(painter, rect().adjusted(1, 1, -1, -1), font(), text());
}

NameBox::NameBox(QWidget* parent) : QLineEdit(parent) {}

void NameBox::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

Button::Button(QWidget* parent) : QPushButton(parent) {}

void Button::setGlyphs(std::string_view codes, int pixels) {
    fitted_ = showGlyphs(*this, codes, pixels);
}

void Button::paintEvent(QPaintEvent* event) {
    if (!fitted_) {
        QPushButton::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.setPen(option.palette.color(QPalette::ButtonText));
    drawFitted(painter, inside, font(), caption);
}

void Button::keyPressEvent(QKeyEvent* event) {
    // A key held down clicks once: its repeats would answer item after item.
    if (event->isAutoRepeat() &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
         event->key() == Qt::Key_Space || event->key() == Qt::Key_Select)) {
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        click();
        return;
    }
    QPushButton::keyPressEvent(event);
}

} // namespace quorvel::ui
