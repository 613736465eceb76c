#ifndef REPORTEDCALL_H
#define REPORTEDCALL_H

#include <functional>

// Runs a view's handling of one event; a failure is reported once, here at the view's
// boundary, and never leaves into Qt's event loop. False when fn failed.
bool gReportedCall(const std::function<void()>& fn);

#endif // REPORTEDCALL_H
