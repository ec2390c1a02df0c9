// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessible.h"

#include "controls.h"
#include "gauge.h"
#include "quorvel/scoring.h"

#include <QAccessibleWidget>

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

QAccessibleInterface* describe(const QString& /*className*/, QObject* object) {
    if (auto* gauge = qobject_cast<Gauge*>(object)) {
        return new GaugeInterface(gauge);
    }
    if (auto* list = qobject_cast<ListChoice*>(object)) {
        return new ListChoiceInterface(list);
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
