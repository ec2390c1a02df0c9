// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessible.h"

#include "controls.h"
#include "gauge.h"
#include "quorvel/scoring.h"
#include "quorvel/testrun.h"

#include <QAccessibleWidget>
#include <utility>

namespace quorvel::ui {

namespace {

// A gauge reads as a progress bar: its level as the name, its count as the value.
class GaugeInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit GaugeInterface(Gauge* gauge) : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return QString::number(gauge()->value());
        }
        return QAccessibleWidget::text(t);
    }

    [[nodiscard]] QVariant currentValue() const override { return gauge()->value(); }
    void setCurrentValue(const QVariant& /*value*/) override {} // shown, never set by hand
    [[nodiscard]] QVariant maximumValue() const override { return quorvel::gaugeMaximum; }
    [[nodiscard]] QVariant minimumValue() const override { return 0; }
    [[nodiscard]] QVariant minimumStepSize() const override { return 1; }

private:
    [[nodiscard]] const Gauge* gauge() const { return static_cast<const Gauge*>(object()); }
};

// The list choice reads as a combo box named for what it chooses, its entry as the value.
class ListChoiceInterface final : public QAccessibleWidget {
public:
    explicit ListChoiceInterface(ListChoice* list)
        : QAccessibleWidget(list, QAccessible::ComboBox) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return static_cast<const ListChoice*>(object())->currentText();
        }
        return QAccessibleWidget::text(t);
    }
};

// The window reads as a window named by its caption (a plain widget would be a filler).
class FormInterface final : public QAccessibleWidget {
public:
    explicit FormInterface(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}
};

// A score button is named by what it shows: "Raw score 3900", or "Raw score" while empty.
class ScoreInterface final : public QAccessibleWidget {
public:
    ScoreInterface(Button* button, QString name)
        : QAccessibleWidget(button, QAccessible::Button), name_(std::move(name)) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString shown = static_cast<const Button*>(object())->text();
            return shown.isEmpty() ? name_ : name_ + QLatin1Char(' ') + shown;
        }
        return QAccessibleWidget::text(t);
    }
    [[nodiscard]] QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<Button*>(object())->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    QString name_;
};

// The phase sign reads as its state; the end is known by the word panel having gone.
class PhaseInterface final : public QAccessibleWidget {
public:
    explicit PhaseInterface(GlyphLabel* phase)
        : QAccessibleWidget(phase, QAccessible::StaticText) {}

    [[nodiscard]] QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return QStringLiteral("Phase: ") + phaseState();
        }
        return QAccessibleWidget::text(t);
    }

private:
    [[nodiscard]] QString phaseState() const {
        const auto* phase = static_cast<const GlyphLabel*>(object());
        const QWidget* wordPanel = phase->parentWidget()
                                       ? phase->parentWidget()->findChild<QWidget*>(
                                             QStringLiteral("Panel2"), Qt::FindDirectChildrenOnly)
                                       : nullptr;
        if (wordPanel && wordPanel->isHidden()) {
            return QStringLiteral("finished");
        }
        const std::string& codes = phase->codes();
        const char code = codes.empty() ? '\0' : codes.front();
        if (code == quorvel::glyph::ready) {
            return QStringLiteral("ready");
        }
        if (code == quorvel::glyph::answering) {
            return QStringLiteral("answering");
        }
        return QStringLiteral("set-up");
    }
};

// The arrow rows beside the scores and the sign of the code box only decorate: a screen reader
// is told they are not there, rather than reading out arrows.
class DecorationInterface final : public QAccessibleWidget {
public:
    explicit DecorationInterface(QWidget* label) : QAccessibleWidget(label, QAccessible::Graphic) {}

    [[nodiscard]] QString text(QAccessible::Text /*t*/) const override { return {}; }
    [[nodiscard]] QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

bool isDecoration(const QObject* object) {
    const QString name = object->objectName();
    return name == QLatin1String("Label7") || name == QLatin1String("Label8") ||
           name == QLatin1String("Label10");
}

QAccessibleInterface* describe(const QString& className, QObject* object) {
    if (className == QLatin1String("quorvel::ui::TForm1")) {
        return new FormInterface(static_cast<QWidget*>(object));
    }
    if (auto* gauge = qobject_cast<Gauge*>(object)) {
        return new GaugeInterface(gauge);
    }
    if (auto* list = qobject_cast<ListChoice*>(object)) {
        return new ListChoiceInterface(list);
    }
    if (auto* label = qobject_cast<GlyphLabel*>(object)) {
        if (isDecoration(label)) {
            return new DecorationInterface(label);
        }
        if (label->objectName() == QLatin1String("phase")) {
            return new PhaseInterface(label);
        }
    }
    if (auto* button = qobject_cast<Button*>(object)) {
        const QString name = button->objectName();
        if (name == QLatin1String("rawscore")) {
            return new ScoreInterface(button, QStringLiteral("Raw score"));
        }
        if (name == QLatin1String("adjscore")) {
            return new ScoreInterface(button, QStringLiteral("Adjusted score"));
        }
    }
    return nullptr;
}

} // namespace

void installAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(describe);
        return true;
    }();
    (void)installed;
}

} // namespace quorvel::ui
