#include "Uquorvel.h"

#include "controls.h"
#include "cp1252.h"
#include "gauge.h"
#include "glyphs.h"
#include "quorvel/wordfile.h"
#include "seams.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <chrono>
#include <limits>

namespace quorvel::ui {

namespace {

using namespace std::chrono_literals;

constexpr int designDpi = 96;
constexpr int clientWidth = 646;
constexpr int clientHeight = 384;
constexpr auto byeInterval = 500ms;
constexpr const char* textFamily = "Arial";
constexpr int defaultFontPixels = 11;
const char* const initialByeRing = "\xC3\xC7\xC6\xCA";

const QString headerCaption = QStringLiteral("  Quorvel       Murnvale Vocabulary Levels Test");
const QString footerCredit =
    QStringLiteral("Quorvel 2.05  \u00B7  a yes/no test of vocabulary size  \u00B7  "
                   "answer honestly: some of the words do not exist");
const QString levelCaptions = QStringLiteral(" 1k   2k   3k    4k    5k      Err");

// The navy boxes of the set-up row: flat, one-pixel border, silver text.
const QString navyBoxStyle = QStringLiteral(
    "QLineEdit, QComboBox, QSpinBox { background: #000080; color: #c0c0c0;"
    " border: 1px solid black; border-radius: 0px; padding: 0px 1px; }"
    "QLineEdit:disabled, QComboBox:disabled, QSpinBox:disabled { color: #808080; }"
    "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 11px;"
    " background: #c0c0c0; border: 1px solid black; }"
    "QSpinBox::up-button { subcontrol-position: top right; }"
    "QSpinBox::down-button { subcontrol-position: bottom right; }"
    "QSpinBox::up-arrow { image: url(:/quorvel/up.png); }"
    "QSpinBox::down-arrow { image: url(:/quorvel/down.png); }"
    "QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: top right;"
    " width: 13px; background: #c0c0c0; border-left: 1px solid black; }"
    "QComboBox::down-arrow { image: url(:/quorvel/down.png); }"
    "QComboBox::down-arrow:disabled { image: url(:/quorvel/down-grey.png); }"
    "QSpinBox::up-arrow:disabled { image: url(:/quorvel/up-grey.png); }"
    "QSpinBox::down-arrow:disabled { image: url(:/quorvel/down-grey.png); }"
    "QComboBox QAbstractItemView { background: #000080; color: #c0c0c0;"
    " selection-background-color: #c0c0c0; selection-color: #000080; border: 1px solid black; }");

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

void setColours(QWidget* widget, const QColor& background, const QColor& text) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

} // namespace

TForm1::TForm1(Seams seams, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      ownClock_(seams.clock ? nullptr : std::make_unique<quorvel::SystemClock>()),
      ownMessages_(seams.messages ? nullptr : std::make_unique<MessageBoxSink>(this)),
      ownTimer_(seams.timer ? nullptr : std::make_unique<QtTicker>()),
      clock_(seams.clock ? *seams.clock : *ownClock_),
      messages_(seams.messages ? *seams.messages : *ownMessages_),
      timer_(seams.timer ? *seams.timer : *ownTimer_),
      run_(*this, clock_, std::move(seams.workDir)), byeRing_(initialByeRing),
      phaseCode_(quorvel::glyph::setUp) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        scale_ = screen->logicalDotsPerInchY() / designDpi;
    }
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Quorvel v 2.05"));
    setWindowIcon(QIcon(QStringLiteral(":/quorvel/quorvel.png")));
    setFixedSize(px(clientWidth), px(clientHeight));
    setAutoFillBackground(true);
    setColours(this, colour::navy, colour::black);

    setFont(boldFont(QLatin1String(textFamily), defaultFontPixels));

    createControls();
    setTabOrderOfControls();
    connectControls();
    quit_->setFocus();
}

TForm1::~TForm1() = default;

// Font sizes are character heights without internal leading, that is em heights, which is what a
// pixel size means to Qt.
QFont TForm1::boldFont(const QString& family, int designPixels) const {
    QFont font(family);
    font.setPixelSize(px(designPixels));
    font.setBold(true);
    return font;
}

int TForm1::px(int designPixels) const {
    return static_cast<int>(designPixels * scale_ + 0.5);
}

QRect TForm1::at(int left, int top, int width, int height) const {
    return {px(left), px(top), px(width), px(height)};
}

void TForm1::createControls() {
    const auto textFont = [this](int pixels) {
        return boldFont(QLatin1String(textFamily), pixels);
    };
    const auto named = [](QWidget* widget, const char* name) {
        widget->setObjectName(QLatin1String(name));
    };
    // A label: opaque in the colour behind it, text at the top left.
    const auto label = [&](QWidget* parent, const char* name, QRect geometry, QColor background,
                           QColor text) {
        auto* l = new QLabel(parent);
        named(l, name);
        l->setGeometry(geometry);
        l->setAutoFillBackground(true);
        setColours(l, background, text);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    const auto glyphLabel = [&](QLabel* l, std::string_view codes, int pixels) {
        const Glyphs g = glyphs(codes);
        l->setFont(boldFont(g.family, pixels));
        l->setText(g.text);
    };
    const auto button = [&](QWidget* parent, const char* name, QRect geometry) {
        auto* b = new Button(parent);
        named(b, name);
        b->setGeometry(geometry);
        return b;
    };
    const auto glyphButton = [&](QWidget* parent, const char* name, QRect geometry,
                                 std::string_view codes, int pixels, const char* accessible) {
        Button* b = button(parent, name, geometry);
        const Glyphs g = glyphs(codes);
        b->setFont(boldFont(g.family, pixels));
        b->setText(g.text);
        b->setAccessibleName(QLatin1String(accessible));
        return b;
    };
    // Panel1's controls sit inside its one-pixel border.
    const auto inPanel1 = [this](int left, int top, int width, int height) {
        return at(left, top, width, height).translated(1, 1);
    };

    // On the window.
    header_ = new Panel(colour::silver, this);
    named(header_, "Header");
    header_->setGeometry(at(8, 8, 633, 41));
    header_->setFont(textFont(19));
    header_->setCaption(headerCaption, Qt::AlignLeft);

    panel1_ = new Panel(colour::silver, this);
    named(panel1_, "Panel1");
    panel1_->setGeometry(at(8, 56, 633, 297));
    panel1_->setBorder(true);

    footer_ = new Panel(colour::silver, this);
    named(footer_, "footer");
    footer_->setGeometry(at(8, 360, 633, 17));
    footer_->setCaption(footerCredit);

    // On Header.
    version_ = label(header_, "version", at(72, 8, 25, 18), colour::silver, colour::black);
    version_->setFont(textFont(11));
    version_->setText(QStringLiteral("2.05"));

    image2_ = new QLabel(header_);
    named(image2_, "Image2");
    image2_->setGeometry(at(528, 16, 97, 25));
    image2_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    {
        const QPixmap picture(QStringLiteral(":/quorvel/image2.png"));
        image2_->setPixmap(scale_ == 1.0
                               ? picture
                               : picture.scaled(px(picture.width()), px(picture.height()),
                                                Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }

    // On Panel1, in creation order: later controls lie above earlier ones.
    score_ = new Bevel(panel1_);
    named(score_, "score");
    score_->setGeometry(inPanel1(24, 96, 409, 105));

    label7_ = label(panel1_, "Label7", inPanel1(144, 120, 69, 30), colour::silver, colour::black);
    glyphLabel(label7_, "\xF1\xF1\xF1", 27);
    label8_ = label(panel1_, "Label8", inPanel1(144, 152, 69, 30), colour::silver, colour::black);
    glyphLabel(label8_, "\xF2\xF2\xF2", 27);
    label10_ = label(panel1_, "Label10", inPanel1(160, 24, 16, 21), colour::silver, colour::black);
    glyphLabel(label10_, "\xF4", 19);

    bevel1_ = new Bevel(panel1_);
    named(bevel1_, "Bevel1");
    bevel1_->setGeometry(inPanel1(16, 224, 65, 65));

    phase_ = label(panel1_, "phase", inPanel1(24, 232, 44, 53), colour::yellow, colour::blue);
    phase_->setAccessibleName(QStringLiteral("Phase"));
    showPhase(quorvel::glyph::setUp);

    adjscore_ = button(panel1_, "adjscore", inPanel1(216, 152, 75, 33));
    adjscore_->setFont(textFont(19));
    adjscore_->setAccessibleDescription(QStringLiteral("Adjusted score"));
    rawscore_ = button(panel1_, "rawscore", inPanel1(216, 112, 75, 33));
    rawscore_->setFont(textFont(19));
    rawscore_->setAccessibleDescription(QStringLiteral("Raw score"));

    quit_ = glyphButton(panel1_, "quit", inPanel1(368, 264, 73, 25), "\xCA", 24, "Quit");
    quit_->setToolTip(QStringLiteral("quit"));

    display_ = new Panel(colour::yellow, panel1_);
    named(display_, "display");
    display_->setGeometry(inPanel1(464, 24, 161, 265));

    id_ = new NameBox(panel1_);
    named(id_, "id");
    id_->setGeometry(inPanel1(16, 24, 137, 20));
    id_->setMaxLength(std::numeric_limits<int>::max());
    id_->setText(QStringLiteral("Zembrovik"));
    id_->setAccessibleName(QStringLiteral("Name"));

    idok_ = glyphButton(panel1_, "idok", inPanel1(368, 24, 75, 22), "\xC3", 16, "Start");

    panel2_ = new Panel(colour::silver, panel1_);
    named(panel2_, "Panel2");
    panel2_->setGeometry(inPanel1(16, 56, 425, 161));

    wdfiles_ = new QComboBox(panel1_);
    named(wdfiles_, "wdfiles");
    wdfiles_->setGeometry(inPanel1(232, 24, 129, 22));
    wdfiles_->setEditable(false);
    wdfiles_->setView(new QListView(wdfiles_));
    wdfiles_->setItemDelegate(new FixedHeightDelegate(px(14), wdfiles_));
    for (int i = 0; i < static_cast<int>(quorvel::catalogue.size()); ++i) {
        wdfiles_->addItem(fromCp1252(quorvel::entryName(i)));
    }
    wdfiles_->setCurrentIndex(0);
    wdfiles_->setAccessibleName(QStringLiteral("Word list"));

    code_ = new QSpinBox(panel1_);
    named(code_, "code");
    code_->setGeometry(inPanel1(176, 24, 49, 23));
    code_->setRange(0, 9999);
    code_->setSingleStep(1);
    code_->setValue(9999);
    code_->setAccessibleName(QStringLiteral("Code"));

    for (QWidget* box : {static_cast<QWidget*>(id_), static_cast<QWidget*>(wdfiles_),
                         static_cast<QWidget*>(code_)}) {
        box->setFont(textFont(defaultFontPixels));
        box->setStyleSheet(navyBoxStyle);
    }

    // On display.
    static constexpr std::array<int, 6> gaugeLeft{136, 8, 32, 56, 80, 104};
    static constexpr std::array<const char*, 6> gaugeName{"lv0", "lv1", "lv2", "lv3", "lv4", "lv5"};
    static constexpr std::array<const char*, 6> gaugeLabel{"Err", "1k", "2k", "3k", "4k", "5k"};
    for (std::size_t level : {1U, 2U, 3U, 4U, 5U, 0U}) {
        auto* gauge =
            new Gauge(level == 0 ? colour::black : colour::navy, colour::silver, display_);
        named(gauge, gaugeName[level]);
        gauge->setGeometry(at(gaugeLeft[level], 8, 17, 233));
        gauge->setAccessibleName(QLatin1String(gaugeLabel[level]));
        lv_[level] = gauge;
    }
    label5_ = label(display_, "Label5", at(8, 248, 144, 14), colour::yellow, colour::black);
    label5_->setText(levelCaptions);

    // On Panel2.
    bevel2_ = new Bevel(panel2_);
    named(bevel2_, "Bevel2");
    bevel2_->setGeometry(at(16, 24, 393, 57));

    tword_ = label(panel2_, "tword", at(24, 32, 377, 41), colour::navy, colour::silver);
    tword_->setFont(textFont(29));
    tword_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    tword_->setAccessibleDescription(QStringLiteral("Word"));

    yes_ = glyphButton(panel2_, "YES", at(16, 96, 137, 49), "\x4A", 32, "Yes");
    nextwd_ = glyphButton(panel2_, "nextwd", at(160, 96, 113, 49), "\xF0", 32, "Next word");
    no_ = glyphButton(panel2_, "NO", at(280, 96, 129, 49), "\x4C", 32, "No");
    for (Button* b : {yes_, nextwd_, no_}) {
        b->QWidget::setEnabled(false);
    }
}

void TForm1::setTabOrderOfControls() {
    const std::array<QWidget*, 10> order{quit_, id_,       idok_,     yes_,     nextwd_,
                                         no_,   rawscore_, adjscore_, wdfiles_, code_};
    for (std::size_t i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void TForm1::connectControls() {
    connect(id_, &NameBox::clicked, this, &TForm1::idClick);
    connect(idok_, &QPushButton::clicked, this, &TForm1::idokClick);
    connect(nextwd_, &QPushButton::clicked, this, &TForm1::nextwdClick);
    connect(yes_, &QPushButton::clicked, this, &TForm1::YESClick);
    connect(no_, &QPushButton::clicked, this, &TForm1::NOClick);
    connect(quit_, &QPushButton::clicked, this, &TForm1::quitClick);
}

void TForm1::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(area.left() + (area.width() - outer.width()) / 2,
             area.top() + (area.height() - outer.height()) / 2);
    }
}

void TForm1::showEvent(QShowEvent* event) {
    if (!event->spontaneous() && !shownBefore_) {
        shownBefore_ = true;
        centreOnScreen();
    }
    QWidget::showEvent(event);
}

template <typename Step> void TForm1::runStep(Step&& step) {
    try {
        step();
    } catch (const quorvel::Error& error) {
        showError(error);
    }
}

void TForm1::showError(const quorvel::Error& error) {
    messages_.showError(messageTitle(QCoreApplication::applicationFilePath()),
                        fromCp1252(withFullStop(error.message())));
}

void TForm1::idClick() {
    id_->setText(QStringLiteral(" "));
    id_->setCursorPosition(0);
}

void TForm1::idokClick() {
    runStep([this] { run_.idok(); });
}

void TForm1::nextwdClick() {
    runStep([this] { run_.nextwd(); });
}

void TForm1::YESClick() {
    runStep([this] { run_.YES(); });
}

void TForm1::NOClick() {
    runStep([this] { run_.NO(); });
}

void TForm1::quitClick() {
    close();
}

void TForm1::Timer1Timer() {
    runStep([this] { Bye(); });
}

void TForm1::Bye() {
    const char first = byeRing_.front();
    showPhase(first);
    byeRing_ = byeRing_.substr(1) + first;
}

void TForm1::showPhase(char code) {
    phaseCode_ = code;
    const Glyphs g = glyphs(std::string_view(&code, 1));
    phase_->setFont(boldFont(g.family, 48));
    phase_->setText(g.text);
}

// The view.

void TForm1::setEnabled(quorvel::Switchable control, bool enabled) {
    using quorvel::Switchable;
    QWidget* widget = nullptr;
    switch (control) {
    case Switchable::id:
        widget = id_;
        break;
    case Switchable::wdfiles:
        widget = wdfiles_;
        break;
    case Switchable::code:
        widget = code_;
        break;
    case Switchable::idok:
        widget = idok_;
        break;
    case Switchable::nextwd:
        widget = nextwd_;
        break;
    case Switchable::YES:
        widget = yes_;
        break;
    case Switchable::NO:
        widget = no_;
        break;
    }
    if (widget) {
        widget->setEnabled(enabled);
    }
}

void TForm1::hide(quorvel::Hideable control) {
    switch (control) {
    case quorvel::Hideable::nextwd:
        nextwd_->QWidget::hide();
        break;
    case quorvel::Hideable::Panel2:
        panel2_->QWidget::hide();
        break;
    }
}

void TForm1::setText(quorvel::Caption control, const std::string& text) {
    switch (control) {
    case quorvel::Caption::tword:
        tword_->setText(fromCp1252(text));
        break;
    case quorvel::Caption::phase:
        showPhase(text.empty() ? ' ' : text.front());
        break;
    case quorvel::Caption::rawscore:
        rawscore_->setText(fromCp1252(text));
        break;
    case quorvel::Caption::adjscore:
        adjscore_->setText(fromCp1252(text));
        break;
    }
}

void TForm1::setGauge(int level, int value) {
    if (level >= 0 && level < static_cast<int>(lv_.size())) {
        lv_[static_cast<std::size_t>(level)]->setValue(value);
    }
}

int TForm1::listIndex() const {
    return wdfiles_->currentIndex();
}

std::string TForm1::listText() const {
    return toCp1252(wdfiles_->currentText());
}

int TForm1::codeValue() const {
    return code_->value();
}

std::string TForm1::idText() const {
    return toCp1252(id_->text());
}

void TForm1::startTimer() {
    if (!timer_.start(byeInterval, [this] { Timer1Timer(); })) {
        throw quorvel::Error("Not enough timers available");
    }
}

} // namespace quorvel::ui
