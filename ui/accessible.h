// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the controls Qt does not describe well by itself.
#pragma once

namespace quorvel::ui {

// Registers the descriptions of the window (a window named by its caption), the gauges (level
// and value), the list choice (named by its role rather than by its current entry), the scores
// (named with their numbers), the phase sign (its state) and the decorative arrow rows (hidden).
// Call before the window is shown; calling again does nothing.
void installAccessibleInterfaces();

} // namespace quorvel::ui
