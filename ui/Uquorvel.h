// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "formview.h"
#include "layout.h"
#include "quorvel/testrun.h"
#include "quorvel/view.h"
#include "style.h"

#include <QWidget>
#include <filesystem>
#include <string>

namespace quorvel::ui {

class MessageSink;
class Ticker;

// The program's one window, Form1: it holds the controls and the test run, and runs the run's
// steps on clicks and timer ticks. What it is given is borrowed and must outlive it.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // `workDir` is where the word files and the data file are looked for; empty means the
    // working directory.
    TForm1(const quorvel::Clock& clock, Ticker& timer, MessageSink& messages,
           std::filesystem::path workDir = {});
    ~TForm1() override;

protected:
    void showEvent(QShowEvent* event) override;

    [[nodiscard]] const quorvel::TestRun& testRun() const { return run_; }

private:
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

    Scale scale_;
    Controls controls_;
    FormView view_;
    quorvel::TestRun run_;
    MessageSink& messages_;

    bool shownBefore_ = false;
    std::string byeRing_; // the glyph ring of Bye
};

} // namespace quorvel::ui
