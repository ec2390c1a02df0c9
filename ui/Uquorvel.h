#pragma once

#include "quorvel/error.h"
#include "quorvel/testrun.h"
#include "quorvel/view.h"

#include <QFont>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QSpinBox;

namespace quorvel::ui {

class Bevel;
class Button;
class Gauge;
class MessageSink;
class NameBox;
class Panel;
class Ticker;

// What the window works with. Null pointers and an empty folder mean the real thing: the system
// clock, a message box, a Qt timer and the process's working directory. What is passed in is
// borrowed and must outlive the window.
struct FormSeams {
    const quorvel::Clock* clock = nullptr;
    MessageSink* messages = nullptr;
    Ticker* timer = nullptr;
    std::filesystem::path workDir;
};

// The program's one window: it lays out the controls, owns the test run and runs its steps on
// clicks and timer ticks.
class TForm1 final : public QWidget, public quorvel::View {
    Q_OBJECT

public:
    using Seams = FormSeams;

    explicit TForm1(Seams seams = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    [[nodiscard]] const quorvel::TestRun& testRun() const { return run_; }
    // The glyph codes the phase sign shows.
    [[nodiscard]] char phaseCode() const { return phaseCode_; }

    // quorvel::View
    void setEnabled(quorvel::Switchable control, bool enabled) override;
    void hide(quorvel::Hideable control) override;
    void setText(quorvel::Caption control, const std::string& text) override;
    void setGauge(int level, int value) override;
    [[nodiscard]] int listIndex() const override;
    [[nodiscard]] std::string listText() const override;
    [[nodiscard]] int codeValue() const override;
    [[nodiscard]] std::string idText() const override;
    void startTimer() override;

    // Using the QWidget names too.
    using QWidget::hide;
    using QWidget::setEnabled;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void setTabOrderOfControls();
    void connectControls();
    void centreOnScreen();

    // Event handlers.
    void idClick();
    void idokClick();
    void nextwdClick();
    void YESClick();
    void NOClick();
    void quitClick();
    void Timer1Timer();

    // One frame of the end animation.
    void Bye();

    // Runs a step; an error it raises is shown, and the window goes on.
    template <typename Step> void runStep(Step&& step);
    void showError(const quorvel::Error& error);
    void showPhase(char code);

    [[nodiscard]] QFont boldFont(const QString& family, int designPixels) const;
    [[nodiscard]] int px(int designPixels) const;
    [[nodiscard]] QRect at(int left, int top, int width, int height) const;

    double scale_ = 1.0;

    // Defaults for what was not passed in, owned here.
    std::unique_ptr<quorvel::Clock> ownClock_;
    std::unique_ptr<MessageSink> ownMessages_;
    std::unique_ptr<Ticker> ownTimer_;

    const quorvel::Clock& clock_;
    MessageSink& messages_;
    Ticker& timer_;
    quorvel::TestRun run_;

    bool shownBefore_ = false;
    std::string byeRing_;
    char phaseCode_;

    // Controls, owned by their parents.
    Panel* header_ = nullptr;
    Panel* panel1_ = nullptr;
    Panel* footer_ = nullptr;
    QLabel* version_ = nullptr;
    QLabel* image2_ = nullptr;
    Bevel* score_ = nullptr;
    QLabel* label7_ = nullptr;
    QLabel* label8_ = nullptr;
    QLabel* label10_ = nullptr;
    Bevel* bevel1_ = nullptr;
    QLabel* phase_ = nullptr;
    Button* adjscore_ = nullptr;
    Button* rawscore_ = nullptr;
    Button* quit_ = nullptr;
    Panel* display_ = nullptr;
    NameBox* id_ = nullptr;
    Button* idok_ = nullptr;
    Panel* panel2_ = nullptr;
    QComboBox* wdfiles_ = nullptr;
    QSpinBox* code_ = nullptr;
    std::array<Gauge*, 6> lv_{};
    QLabel* label5_ = nullptr;
    Bevel* bevel2_ = nullptr;
    QLabel* tword_ = nullptr;
    Button* yes_ = nullptr;
    Button* nextwd_ = nullptr;
    Button* no_ = nullptr;
};

} // namespace quorvel::ui
