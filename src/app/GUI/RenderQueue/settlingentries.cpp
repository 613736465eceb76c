/*
 * Keeps two lists, the checks still to ask and the last known states, in step with the rows of a
 * combo box: index i means the same entry in all three. offer adds a row, and settle is to be
 * called again until it returns false, as each call polls the open checks once. Rows added to or
 * taken from the box by other code would break the match.
 */
#include "settlingentries.h"

#include <QComboBox>
#include <QStandardItemModel>

#include <algorithm>
#include <cmath>
#include <utility>

SettlingEntries::SettlingEntries(QComboBox* const box, std::function<bool(const QVariant&)> keep)
    : mBox(box), mKeep(std::move(keep))
{
}

void SettlingEntries::clear()
{
    mAsks.clear();
    mStates.clear();
}

bool SettlingEntries::offer(const QString& text, const QVariant& data, const Ask& ask)
{
    const Answer answer = ask ? ask() : Answer{State::taken, QString()};
    if (answer.state == State::refused && !mKeep(data))
        return false;
    mBox->addItem(text, data);
    // An entry already taken gets an empty check, which settle skips.
    mAsks << (answer.state == State::taken ? Ask() : ask);
    mStates << answer.state;
    show(mBox->count() - 1, answer);
    return true;
}

bool SettlingEntries::settle()
{
    // Runs from the end, so removing a row does not shift the rows still to be visited.
    for (int i = mAsks.count() - 1; i >= 0; i--) {
        if (!mAsks.at(i))
            continue;
        const Answer answer = mAsks.at(i)();
        if (answer.state == State::refused && !mKeep(mBox->itemData(i))) {
            remove(i);
            continue;
        }
        // a final answer is not asked for again
        if (answer.state != State::pending && answer.state != State::overdue)
            mAsks[i] = Ask();
        // An overdue entry is still asked, so a late answer can mark it taken or remove it.
        if (answer.state != mStates.at(i))
            show(i, answer);
        mStates[i] = answer.state;
    }
    return std::any_of(mAsks.cbegin(), mAsks.cend(), [](const Ask& ask) { return bool(ask); });
}

bool SettlingEntries::pending() const
{
    return mStates.contains(State::pending);
}

bool SettlingEntries::usable(const int index) const
{
    return index >= 0 && index < mStates.count() && mStates.at(index) != State::refused;
}

// With data 24 and 30 and a value of 27 both are 3 away, and 24 wins whatever their order in the
// box.
int SettlingEntries::nearestByData(const double value, const int except) const
{
    int nearest = -1;
    double distance = 0;
    for (int i = 0; i < mStates.count(); i++) {
        if (i == except || !usable(i))
            continue;
        // ties go to the lower value
        const double data = mBox->itemData(i).toDouble();
        const double d = std::abs(data - value);
        if (nearest < 0 || d < distance ||
            (d == distance && data < mBox->itemData(nearest).toDouble())) {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}

int SettlingEntries::firstUsable(const int except) const
{
    int first = -1;
    for (int i = 0; i < mStates.count(); i++) {
        if (i == except || !usable(i))
            continue;
        // one known to be taken before one still checked
        if (mStates.at(i) == State::taken)
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}

void SettlingEntries::remove(const int index)
{
    // The selection moves while the row still exists, so the choice is made here and not by the
    // box. The leaving row is excluded, as its stored state is not yet refused.
    if (mBox->currentIndex() == index) {
        const int next = mNearestByData ? nearestByData(mBox->itemData(index).toDouble(), index)
                                        : firstUsable(index);
        if (next >= 0)
            mBox->setCurrentIndex(next);
    }
    mAsks.removeAt(index);
    mStates.removeAt(index);
    mBox->removeItem(index);
}

void SettlingEntries::show(const int index, const Answer& answer)
{
    // Greying needs the item model a combo box has by default; with another model only the tooltip
    // is set.
    const auto model = qobject_cast<QStandardItemModel*>(mBox->model());
    if (QStandardItem* const item = model ? model->item(index) : nullptr)
        item->setEnabled(answer.state != State::pending);
    QString tip;
    switch (answer.state) {
    case State::pending:
        tip = "Being checked";
        break;
    case State::overdue:
    case State::unchecked:
        tip = "Not checked: " + answer.why;
        break;
    case State::refused:
        tip = "Does not work: " + answer.why;
        break;
    case State::taken:
        break;
    }
    // An invalid QVariant clears the tooltip left by an earlier state.
    mBox->setItemData(index, tip.isEmpty() ? QVariant() : QVariant(tip), Qt::ToolTipRole);
}
