#pragma once

#include <QtGlobal>

// Whether the running process `pid` has a handler of its own for `signal` (Linux: SigCgt in
// /proc/PID/status). Tests that send the program a signal wait for this first, so the signal
// finds the program's handler rather than the default action.
bool catchesSignal(qint64 pid, int signal);
