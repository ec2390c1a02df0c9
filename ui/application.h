// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace quorvel::ui {

// Gives the running QApplication the look the program has. Call once, after the QApplication
// exists; the program and its start-up benchmark share it.
void prepareApplication();

} // namespace quorvel::ui
