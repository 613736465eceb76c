/*
 * Damages a valid input in seeded random ways and feeds the results to a reader. One Mutator
 * serves the whole run, so an input depends on the draws made for those before it: replaying
 * number 7 means running from 0 with the same seed, tokens and valid bytes.
 */
#include "mutations.h"

#include <gtest/gtest.h>

#include <climits>
#include <exception>

namespace kelotest {

void Mutator::mutateOnce(QByteArray& data)
{
    static const qint32 sExtremes[] = {0, -1, 1, INT_MAX, INT_MIN, 0x10000, 0x7fff, -2000000000};
    // Lies from 0 to size - 1, or is 0 for empty data, so truncating there drops at least one byte
    // of data that has any.
    const int at = below(data.size());
    switch (below(mTokens.isEmpty() ? 6 : 7)) {
    case 0:
        if (!data.isEmpty())
            data[at] = char(data.at(at) ^ char(1 << below(8)));
        break;
    case 1:
        if (!data.isEmpty())
            data[at] = char(below(256));
        break;
    case 2: {
        const qint32 value = sExtremes[below(int(sizeof(sExtremes) / sizeof(sExtremes[0])))];
        // A field that would run past the end is left out: of 10 bytes, 6 is the last start that
        // fits.
        if (at + 4 <= data.size())
            data.replace(at, 4, reinterpret_cast<const char*>(&value), 4);
        break;
    }
    case 3:
        data.remove(at, 1 + below(16));
        break;
    case 4:
        data.insert(at, data.mid(below(data.size()), 1 + below(16)));
        break;
    case 5:
        data.truncate(at);
        break;
    default:
        data.insert(at, mTokens.at(below(mTokens.count())));
        break;
    }
}

QByteArray Mutator::mutated(const QByteArray& valid)
{
    QByteArray data = valid;
    const int rounds = 1 + below(4);
    for (int i = 0; i < rounds; i++)
        mutateOnce(data);
    return data;
}

int readMutations(const QByteArray& valid, const int count, const quint32 seed,
                  const std::function<void(const QByteArray&)>& read,
                  const QList<QByteArray>& tokens)
{
    Mutator mutator(seed, tokens);
    int errors = 0;
    for (int i = 0; i < count; i++) {
        const QByteArray input = mutator.mutated(valid);
        try {
            read(input);
        } catch (const std::exception&) {
            errors++;
        } catch (...) {
            // Recorded without stopping, so the remaining inputs are still read.
            ADD_FAILURE() << "input " << i << " of seed " << seed
                          << " ended with a failure of no known type: "
                          << input.toHex().toStdString();
        }
    }
    return errors;
}

} // namespace kelotest
