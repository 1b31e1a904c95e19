#pragma once

// Start-up events for the benchmarks. With VELTRIX_TRACE_FILE set, each event appends a line
// "<steady clock in ns> <event>" to that file; bench/bench_process reads it to time the start
// from outside. Without the variable (always, outside the benchmarks) nothing is watched and
// nothing is written.

class QWidget;

namespace StartupTrace {

// Appends the event with the time now.
void mark(const char *event);
// Marks the event once, after the first paint of `widget` has been drawn and handed to the
// window system.
void markFirstPaint(QWidget *widget, const char *event);

} // namespace StartupTrace
