// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of control the window is made of, beyond those Qt has as they are.
#pragma once

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <string>
#include <string_view>

namespace quorvel::ui {

// A raised panel: its colour, a one-pixel raised edge, optionally a one-pixel black border
// outside that edge, and an optional caption. Its contents rectangle is the area inside them,
// where the caption is drawn.
class Panel final : public QWidget {
    Q_OBJECT

public:
    Panel(QColor colour, QWidget* parent);

    void setCaption(const QString& caption, Qt::Alignment alignment = Qt::AlignHCenter);
    void setBorder(bool border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
    QString caption_;
    Qt::Alignment alignment_ = Qt::AlignHCenter;
    bool border_ = false;
};

// A lowered box frame, one pixel wide; it draws nothing inside and takes no clicks.
class Bevel final : public QWidget {
    Q_OBJECT

public:
    explicit Bevel(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label: opaque in the colour behind it, its text at the top left and never read as markup.
class Label : public QLabel {
    Q_OBJECT

public:
    Label(const QColor& background, const QColor& text, QWidget* parent);
};

// A label that shows symbol-font glyphs by their character codes.
class GlyphLabel final : public Label {
    Q_OBJECT

public:
    // `pixels` is the glyphs' height on the screen.
    GlyphLabel(const QColor& background, const QColor& text, int pixels, QWidget* parent);
    void setCodes(std::string_view codes);
    // The character codes shown, whatever draws them.
    [[nodiscard]] const std::string& codes() const { return codes_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pixels_;
    std::string codes_;
    bool fitted_ = false; // drawn with drawFitted
};

// The drop-down list of the word lists.
class ListChoice final : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
};

// A one-line edit box that reports clicks.
class NameBox final : public QLineEdit {
    Q_OBJECT

public:
    explicit NameBox(QWidget* parent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A push button that Enter and Return work as well as the space bar; a held key clicks it once.
class Button final : public QPushButton {
    Q_OBJECT

public:
    explicit Button(QWidget* parent);
    // Shows symbol-font glyphs by their character codes, `pixels` high.
    void setGlyphs(std::string_view codes, int pixels);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool fitted_ = false; // caption drawn with drawFitted
};

} // namespace quorvel::ui
