#pragma once

#include <QColor>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

namespace quorvel::ui {

namespace colour {
inline const QColor navy{0, 0, 128};
inline const QColor silver{192, 192, 192};
inline const QColor yellow{255, 255, 0};
inline const QColor blue{0, 0, 255};
inline const QColor black{0, 0, 0};
inline const QColor highlight{255, 255, 255}; // lit edge of a raised or lowered frame
inline const QColor shadow{128, 128, 128};    // shaded edge
} // namespace colour

// A raised panel: its colour, a one-pixel raised edge, optionally a one-pixel black border
// outside that edge, and an optional caption.
class Panel final : public QWidget {
    Q_OBJECT

public:
    Panel(QColor colour, QWidget* parent);

    void setCaption(const QString& caption, Qt::Alignment alignment = Qt::AlignHCenter);
    [[nodiscard]] const QString& caption() const { return caption_; }
    void setBorder(bool border);
    [[nodiscard]] bool hasBorder() const { return border_; }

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

// A push button that Enter and Return work as well as the space bar.
class Button final : public QPushButton {
    Q_OBJECT

public:
    explicit Button(QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace quorvel::ui
