#ifndef SIGNALCOUNTER_H
#define SIGNALCOUNTER_H

#include <QObject>

#include <memory>

// Counts the emissions of a signal for as long as the sender lives.
template <class Sender, class Signal> std::shared_ptr<int> countOf(Sender* sender, Signal signal)
{
    const auto count = std::make_shared<int>(0);
    QObject::connect(sender, signal, [count]() { (*count)++; });
    return count;
}

#endif // SIGNALCOUNTER_H
