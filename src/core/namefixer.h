#ifndef NAMEFIXER_H
#define NAMEFIXER_H

#include <QString>
#include <QStringList>

#include <functional>

// Makes names acceptable and unique among names already in use by numbering them.
class NameFixer
{
public:
    // s without its trailing run of digits.
    static QString stringScrapEndDigits(const QString& s);
    // The cleaned name if no name in use equals it, else the cleaned base name followed by
    // a blank and the first free number from 0. namesInUse receives the base name.
    static QString makeNameUnique(const QString& name,
                                  const std::function<QStringList(const QString&)>& namesInUse);
    // The same for callers that keep their names indexed: inUse tells whether a name is
    // taken, firstFreeNumber the least n for which base n is free.
    static QString makeNameUnique(const QString& name,
                                  const std::function<bool(const QString&)>& inUse,
                                  const std::function<qint64(const QString&)>& firstFreeNumber);
    // Splits a name of the form base, blank, number (no leading zero, at most ten
    // digits): the names the numbering above counts for base.
    static bool splitNumbered(const QString& name, QString* base, qint64* number);
};

#endif // NAMEFIXER_H
