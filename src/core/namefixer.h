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
};

#endif // NAMEFIXER_H
