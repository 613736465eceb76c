#ifndef REPORTED_H
#define REPORTED_H

#include <functional>

// Runs work from a Qt handler, which no exception may leave: a failure is reported once as
// critical and false returned, so that the caller can close what the work left open.
bool gReported(const std::function<void()>& work);

#endif // REPORTED_H
