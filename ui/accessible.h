// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the controls Qt does not describe well by itself.
#pragma once

namespace quorvel::ui {

// Registers the descriptions of the gauges (level and value) and of the list choice (named by
// its role rather than by its current entry). Call before the window is shown; calling again
// does nothing.
void installAccessibleInterfaces();

} // namespace quorvel::ui
