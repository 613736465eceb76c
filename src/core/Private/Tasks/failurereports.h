#ifndef FAILUREREPORTS_H
#define FAILUREREPORTS_H

#include <QString>

#include <exception>

// Failures of work that repeats while a scene plays (a box's render fails on every
// frame): each source shows a message once until it changes; the repeats go to the
// log only. GUI thread.
namespace FailureReports {

// Shows the failure's text unless the source at this state already showed the same;
// a new state of the source shows it again.
void report(const void* source, unsigned int state, const std::exception_ptr& failure);
// The source is gone: an object made later at its address starts afresh.
void forget(const void* source);

} // namespace FailureReports

#endif // FAILUREREPORTS_H
