/*
 * Finds an unused name close to the wanted one: the cleaned name is kept if free, otherwise its
 * trailing digits give way to a free number. The makeNameUnique overloads differ in who searches
 * for that number, this code or the caller. numberAfterBase decides what counts as numbered for
 * the search here and for splitNumbered alike, so an index built with the latter agrees with it.
 */
#include "namefixer.h"

#include "Animators/complexanimator.h"
#include "Animators/property.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

QString NameFixer::stringScrapEndDigits(const QString& s)
{
    static const QRegularExpression sEndDigits("[0-9]+$");
    const QRegularExpressionMatch match = sEndDigits.match(s);
    if (!match.hasMatch())
        return s;
    return s.left(match.capturedStart());
}

// The number n when s is exactly base + ' ' + QString::number(n), else -1.
static qint64 numberAfterBase(const QString& s, const QString& base)
{
    const int start = base.size() + 1;
    const int digits = s.size() - start;
    // The length test comes first, so that s.at(base.size()) lies within s. At most ten digits
    // keep n far below the qint64 limit.
    if (digits < 1 || digits > 10 || s.at(base.size()) != ' ' || !s.startsWith(base))
        return -1;
    // "Box 07" does not occupy number 7, since numbering would write "Box 7"; "Box 0" is accepted.
    if (digits > 1 && s.at(start) == '0')
        return -1;
    qint64 n = 0;
    for (int i = start; i < s.size(); i++) {
        const ushort c = s.at(i).unicode();
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The name made valid, and the base its numbered variants share.
static std::pair<QString, QString> fixedAndBase(const QString& name)
{
    const QString fixed = Property::prp_sFixName(name);
    return {fixed, Property::prp_sFixName(NameFixer::stringScrapEndDigits(fixed).trimmed())};
}

bool NameFixer::splitNumbered(const QString& name, QString* base, qint64* number)
{
    // "My Box 3" gives "My Box" and 3. "My Box" gives false, with "My" and -1 already written to
    // the outputs.
    const int blank = name.lastIndexOf(' ');
    if (blank < 0)
        return false;
    *base = name.left(blank);
    *number = numberAfterBase(name, *base);
    return *number >= 0;
}

QString NameFixer::makeNameUnique(const QString& name,
                                  const std::function<bool(const QString&)>& inUse,
                                  const std::function<qint64(const QString&)>& firstFreeNumber)
{
    const auto [fixed, base] = fixedAndBase(name);
    if (!inUse(fixed))
        return fixed;
    return base + ' ' + QString::number(firstFreeNumber(base));
}

QString NameFixer::makeNameUnique(const QString& name,
                                  const std::function<QStringList(const QString&)>& namesInUse)
{
    const auto [fixed, base] = fixedAndBase(name);
    const QStringList names = namesInUse ? namesInUse(base) : QStringList();
    // One pass marks the numbers taken, so a scene of many equally named boxes does not
    // search its name list once per candidate number.
    bool fixedInUse = false;
    // N names can take at most N of the numbers 0 to N, so the search below finds a free slot.
    // With "Box", "Box 0" and "Box 2" in use, "Box" becomes "Box 1"; a number past the end, such
    // as 900, is ignored.
    std::vector<bool> taken(std::size_t(names.size()) + 1, false);
    for (const QString& inUse : names) {
        if (inUse == fixed)
            fixedInUse = true;
        const qint64 n = numberAfterBase(inUse, base);
        if (n >= 0 && n < qint64(taken.size()))
            taken[std::size_t(n)] = true;
    }
    if (!fixedInUse)
        return fixed;
    const auto firstFree = std::find(taken.begin(), taken.end(), false);
    return base + ' ' + QString::number(firstFree - taken.begin());
}
