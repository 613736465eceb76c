#ifndef MUTATIONS_H
#define MUTATIONS_H

#include <QByteArray>
#include <QList>

#include <functional>
#include <random>

namespace kelotest {

// Seeded damage to a valid input, as a fuzzer makes it: bytes flipped or
// overwritten, 32-bit fields replaced by extreme values, pieces cut out,
// doubled or cut off, and for texts the given tokens put in. The same seed
// gives the same inputs, so a failure can be replayed.
class Mutator
{
public:
    explicit Mutator(const quint32 seed, const QList<QByteArray>& tokens = {})
        : mRandom(seed), mTokens(tokens)
    {
    }

    QByteArray mutated(const QByteArray& valid);

private:
    int below(const int n) { return n <= 0 ? 0 : int(mRandom() % quint32(n)); }
    void mutateOnce(QByteArray& data);

    std::mt19937 mRandom;
    const QList<QByteArray> mTokens;
};

// Reads `count` mutations of a valid input. Each read must end normally or
// with a std::exception; anything else fails the test with the input's
// number and bytes. Returns how many ended with an error.
int readMutations(const QByteArray& valid, const int count, const quint32 seed,
                  const std::function<void(const QByteArray&)>& read,
                  const QList<QByteArray>& tokens = {});

} // namespace kelotest

#endif // MUTATIONS_H
