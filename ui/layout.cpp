// SPDX-License-Identifier: GPL-3.0-or-later
#include "layout.h"

#include "controls.h"
#include "gauge.h"
#include "quorvel/testrun.h"
#include "quorvel/wordfile.h"
#include "style.h"
#include "textcodec.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QListView>
#include <QPixmap>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QtMath>
#include <algorithm>
#include <limits>

namespace quorvel::ui {

namespace {

// The header's caption: the program's name, then room for its version, then the title.
const QString headerName = QStringLiteral("  Quorvel");
const QString headerCaption = headerName + QStringLiteral("       Murnvale Vocabulary Levels Test");
const QString footerCredit = QStringLiteral("Quorvel ") + programVersion +
                             QStringLiteral("  \u00B7  a yes/no test of vocabulary size  \u00B7  "
                                            "answer honestly: some of the words do not exist");
const QString levelCaptions = QStringLiteral(" 1k   2k   3k    4k    5k      Err");

// Rows of the list choice's drop-down, all of one height.
class FixedHeightDelegate final : public QStyledItemDelegate {
public:
    FixedHeightDelegate(int height, QObject* parent)
        : QStyledItemDelegate(parent), height_(height) {}
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
    }

private:
    int height_;
};

// Names a new control and puts it in place.
template <typename Control> Control* place(Control* control, const char* name, QRect geometry) {
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

// Builds the controls of one area of the window.
class Builder {
public:
    Builder(QWidget& form, const Scale& scale) : form_(form), s_(scale) {}

    void frame();
    void header();
    void setUpRow();
    void scoreArea();
    void phaseAndQuit();
    void gauges();
    void wordPanel();
    void stackAsDesigned() const;
    void setTabOrder() const;

    Controls c;

private:
    // Panel1's controls sit inside its one-pixel border.
    [[nodiscard]] QRect inPanel1(int left, int top, int width, int height) const {
        return s_.at(left, top, width, height).translated(1, 1);
    }
    [[nodiscard]] Button* glyphButton(QWidget* parent, const char* name, QRect geometry,
                                      std::string_view codes, int pixels,
                                      const char* accessibleName) const;

    QWidget& form_;
    const Scale& s_;
};

Button* Builder::glyphButton(QWidget* parent, const char* name, QRect geometry,
                             std::string_view codes, int pixels, const char* accessibleName) const {
    auto* button = place(new Button(parent), name, geometry);
    button->setGlyphs(codes, s_.px(pixels));
    button->setAccessibleName(QLatin1String(accessibleName));
    return button;
}

// The three bands of the window: header, working area and footer.
void Builder::frame() {
    c.Header = place(new Panel(colour::silver, &form_), "Header", s_.at(8, 8, 633, 41));
    c.Header->setFont(s_.textFont(19));
    c.Header->setCaption(headerCaption, Qt::AlignLeft);

    c.Panel1 = place(new Panel(colour::silver, &form_), "Panel1", s_.at(8, 56, 633, 297));
    c.Panel1->setBorder(true);

    c.footer = place(new Panel(colour::silver, &form_), "footer", s_.at(8, 360, 633, 17));
    c.footer->setCaption(footerCredit);
}

// The version stands just after the name as the header draws it.
void Builder::header() {
    const int nameEnd = c.Header->contentsRect().left() +
                        qCeil(QFontMetricsF(c.Header->font()).horizontalAdvance(headerName));
    c.version = place(new Label(colour::silver, colour::black, c.Header), "version",
                      s_.at(0, 8, 25, 18).translated(nameEnd, 0));
    c.version->setFont(s_.textFont(11));
    c.version->setText(programVersion);

    c.Image2 = place(new QLabel(c.Header), "Image2", s_.at(528, 16, 97, 25));
    c.Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    c.Image2->setAccessibleName(QStringLiteral("Murnvale logo"));
    const QPixmap picture(QStringLiteral(":/quorvel/image2.png"));
    c.Image2->setPixmap(s_.factor() == 1.0
                            ? picture
                            : picture.scaled(s_.px(picture.width()), s_.px(picture.height()),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Name box, code box and its sign, list choice and start button.
void Builder::setUpRow() {
    c.id = place(new NameBox(c.Panel1), "id", inPanel1(16, 24, 137, 20));
    // The box holds no more of a name than the records keep, so what it shows is what is saved.
    c.id->setMaxLength(static_cast<int>(quorvel::maxNameLength));
    c.id->setText(QString::fromLatin1(quorvel::defaultName));
    c.id->setAccessibleName(QStringLiteral("Name"));

    c.Label10 = place(new GlyphLabel(colour::silver, colour::black, s_.px(19), c.Panel1), "Label10",
                      inPanel1(160, 24, 16, 21));
    c.Label10->setCodes("\xF4");

    c.code = place(new QSpinBox(c.Panel1), "code", inPanel1(176, 24, 49, 23));
    c.code->setRange(0, quorvel::clockSeededCode);
    c.code->setSingleStep(1);
    c.code->setValue(quorvel::clockSeededCode);
    c.code->setAccessibleName(QStringLiteral("Code"));

    c.wdfiles = place(new ListChoice(c.Panel1), "wdfiles", inPanel1(232, 24, 129, 22));
    c.wdfiles->setEditable(false);
    c.wdfiles->setView(new QListView(c.wdfiles));
    c.wdfiles->setItemDelegate(new FixedHeightDelegate(s_.px(14), c.wdfiles));
    for (int i = 0; i < static_cast<int>(quorvel::catalogue.size()); ++i) {
        c.wdfiles->addItem(fromCp1252(quorvel::entryName(i)));
    }
    c.wdfiles->setCurrentIndex(0);
    c.wdfiles->setAccessibleName(QStringLiteral("Word list"));

    for (QWidget* box : {static_cast<QWidget*>(c.id), static_cast<QWidget*>(c.wdfiles),
                         static_cast<QWidget*>(c.code)}) {
        box->setFont(s_.textFont());
        box->setStyleSheet(s_.navyBoxStyle());
    }

    c.idok = glyphButton(c.Panel1, "idok", inPanel1(368, 24, 75, 22), "\xC3", 16, "Start");
}

// The score frame, the arrow rows and the two scores, empty until the end.
void Builder::scoreArea() {
    c.score = place(new Bevel(c.Panel1), "score", inPanel1(24, 96, 409, 105));
    c.Label7 = place(new GlyphLabel(colour::silver, colour::black, s_.px(27), c.Panel1), "Label7",
                     inPanel1(144, 120, 69, 30));
    c.Label7->setCodes("\xF1\xF1\xF1");
    c.Label8 = place(new GlyphLabel(colour::silver, colour::black, s_.px(27), c.Panel1), "Label8",
                     inPanel1(144, 152, 69, 30));
    c.Label8->setCodes("\xF2\xF2\xF2");

    c.rawscore = place(new Button(c.Panel1), "rawscore", inPanel1(216, 112, 75, 33));
    c.rawscore->setAccessibleDescription(QStringLiteral("Raw score"));
    c.adjscore = place(new Button(c.Panel1), "adjscore", inPanel1(216, 152, 75, 33));
    c.adjscore->setAccessibleDescription(QStringLiteral("Adjusted score"));
    for (Button* score : {c.rawscore, c.adjscore}) {
        score->setFont(s_.textFont(19));
        score->setFocusPolicy(Qt::NoFocus); // until the word panel no longer covers them
    }
}

void Builder::phaseAndQuit() {
    c.Bevel1 = place(new Bevel(c.Panel1), "Bevel1", inPanel1(16, 224, 65, 65));
    c.phase = place(new GlyphLabel(colour::yellow, colour::blue, s_.px(48), c.Panel1), "phase",
                    inPanel1(24, 232, 44, 53));
    c.phase->setAccessibleName(QStringLiteral("Phase"));
    c.phase->setCodes(std::string_view(&quorvel::glyph::setUp, 1));

    c.quit = glyphButton(c.Panel1, "quit", inPanel1(368, 264, 73, 25), "\xCA", 24, "Quit");
    c.quit->setToolTip(QStringLiteral("quit"));
}

// The yellow panel with the six gauges and their captions.
void Builder::gauges() {
    c.display = place(new Panel(colour::yellow, c.Panel1), "display", inPanel1(464, 24, 161, 265));

    struct GaugeDesign {
        const char* name;
        const char* caption;
        int left;
    };
    static constexpr std::array<GaugeDesign, quorvel::levels> design{{{"lv0", "Err", 136},
                                                                      {"lv1", "1k", 8},
                                                                      {"lv2", "2k", 32},
                                                                      {"lv3", "3k", 56},
                                                                      {"lv4", "4k", 80},
                                                                      {"lv5", "5k", 104}}};
    for (const int level : {1, 2, 3, 4, 5, 0}) {
        const GaugeDesign& g = design.at(static_cast<std::size_t>(level));
        auto* gauge =
            place(new Gauge(level == 0 ? colour::black : colour::navy, colour::silver, c.display),
                  g.name, s_.at(g.left, 8, 17, 233));
        gauge->setAccessibleName(QLatin1String(g.caption));
        gauge->setAccessibleDescription(
            level == 0 ? QStringLiteral("Yes answers to words that do not exist")
                       : QStringLiteral("Yes answers at %1").arg(QLatin1String(g.caption)));
        c.lv.at(static_cast<std::size_t>(level)) = gauge;
    }

    // As wide as its text where the screen's font runs wider than the design.
    QRect captions = s_.at(8, 248, 144, 14);
    captions.setWidth(
        std::max(captions.width(),
                 qCeil(QFontMetricsF(c.display->font()).horizontalAdvance(levelCaptions))));
    c.Label5 = place(new Label(colour::yellow, colour::black, c.display), "Label5", captions);
    c.Label5->setText(levelCaptions);
}

// The word panel: the word and the three buttons that answer it, disabled until the start.
void Builder::wordPanel() {
    c.Panel2 = place(new Panel(colour::silver, c.Panel1), "Panel2", inPanel1(16, 56, 425, 161));
    c.Bevel2 = place(new Bevel(c.Panel2), "Bevel2", s_.at(16, 24, 393, 57));

    c.tword =
        place(new Label(colour::navy, colour::silver, c.Panel2), "tword", s_.at(24, 32, 377, 41));
    c.tword->setFont(s_.textFont(29));
    c.tword->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    c.tword->setAccessibleDescription(QStringLiteral("Word"));

    c.YES = glyphButton(c.Panel2, "YES", s_.at(16, 96, 137, 49), "\x4A", 32, "Yes");
    c.nextwd = glyphButton(c.Panel2, "nextwd", s_.at(160, 96, 113, 49), "\xF0", 32, "Next word");
    c.NO = glyphButton(c.Panel2, "NO", s_.at(280, 96, 129, 49), "\x4C", 32, "No");
    for (Button* button : {c.YES, c.nextwd, c.NO}) {
        button->setEnabled(false);
    }
}

// Later controls lie above earlier ones; frames and labels first, so they lie beneath.
void Builder::stackAsDesigned() const {
    for (QWidget* control : std::initializer_list<QWidget*>{
             c.score, c.Label7, c.Label8, c.Label10, c.Bevel1, c.phase, c.adjscore, c.rawscore,
             c.quit, c.display, c.id, c.idok, c.Panel2, c.wdfiles, c.code}) {
        control->raise();
    }
}

void Builder::setTabOrder() const {
    const std::array<QWidget*, 10> order{c.quit, c.id,       c.idok,     c.YES,     c.nextwd,
                                         c.NO,   c.rawscore, c.adjscore, c.wdfiles, c.code};
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    }
}

} // namespace

QPoint placeOnScreen(const QRect& available, const QSize& frame) {
    return {available.left() + std::max(0, (available.width() - frame.width()) / 2),
            available.top() + std::max(0, (available.height() - frame.height()) / 2)};
}

Controls buildControls(QWidget& form, const Scale& scale) {
    Builder build(form, scale);
    build.frame();
    build.header();
    build.setUpRow();
    build.scoreArea();
    build.phaseAndQuit();
    build.gauges();
    build.wordPanel();
    build.stackAsDesigned();
    build.setTabOrder();
    return build.c;
}

} // namespace quorvel::ui
