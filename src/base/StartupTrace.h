// Timestamps of the steps before the first frame, for finding what start-up spends its time on. Off unless the
// environment variable ZANTOR_STARTUP_TRACE names a file; then each mark is kept in memory and the whole list is
// appended to that file, in milliseconds since the process was created, when the first frame has been presented,
// with the libraries loaded by then. Off, a mark costs one test of a flag.
#pragma once

namespace ztr {

// label must outlive the process (a string literal).
void StartupMark(const char* label);
// Writes the marks kept so far and stops recording.
void StartupTraceFinish();

} // namespace ztr
