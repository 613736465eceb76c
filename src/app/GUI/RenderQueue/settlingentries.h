#ifndef SETTLINGENTRIES_H
#define SETTLINGENTRIES_H

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QComboBox;

// The entries of a combo box that background checks answer after they are shown: an entry is
// greyed while its check runs, leaves when the check refuses it, and stays, marked, when the
// check did not end in time or could not run. An entry the box must keep (what the edited
// record holds) stays when refused, marked with why. Each entry's data tells what it stands
// for. GUI thread.
class SettlingEntries
{
public:
    enum class State
    {
        pending, // its check runs
        overdue, // its check runs past the bound: no longer waited for
        taken,
        refused,
        unchecked // the check could not run (the machine failed): no answer
    };
    struct Answer
    {
        State state;
        QString why;
    };
    // an entry's answer now; null for an entry offered without a check
    using Ask = std::function<Answer()>;

    // keep: whether the entry of the data stays when refused
    SettlingEntries(QComboBox* box, std::function<bool(const QVariant&)> keep);

    // forgets the entries, for a box cleared to be filled again
    void clear();
    // Adds the entry unless its check has refused it already; whether it was added.
    bool offer(const QString& text, const QVariant& data, const Ask& ask);
    // Applies the answers that came; true while some entry's check is still to answer.
    bool settle();
    // some entry is greyed, its check running within the bound
    bool pending() const;
    // the entry is in the box and not known to be refused
    bool usable(int index) const;
    // The usable entry whose data is nearest the value, the lower on a tie; -1 for none.
    int nearestByData(double value, int except = -1) const;
    // The first usable entry, one known to be taken first; -1 for none.
    int firstUsable(int except = -1) const;
    // The current entry, when it leaves, makes way for the nearest by data instead of the
    // first usable.
    void chooseNearestByData(bool nearest) { mNearestByData = nearest; }

private:
    void show(int index, const Answer& answer);
    void remove(int index);

    QComboBox* mBox;
    std::function<bool(const QVariant&)> mKeep;
    QList<Ask> mAsks;
    QList<State> mStates;
    bool mNearestByData = false;
};

#endif // SETTLINGENTRIES_H
