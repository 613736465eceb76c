#ifndef LOGGEDFAILURE_H
#define LOGGEDFAILURE_H

#include <stdexcept>

// A failure the user has been shown once already: the task that meets it is still
// canceled, but the failure goes to the log only, so that a pass failing on every frame
// of a playback opens one message, not one a frame.
class LoggedFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The first failure of a source that shows each of its versions' failures once: shown even
// where the same text was shown for the box before, since the source changed since.
class FirstFailure : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

#endif // LOGGEDFAILURE_H
