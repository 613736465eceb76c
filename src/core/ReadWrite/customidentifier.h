#ifndef CUSTOMIDENTIFIER_H
#define CUSTOMIDENTIFIER_H

#include <QString>

class QDomElement;
class kReadStream;
class kWriteStream;

// Names a type of object supplied by a plug-in in project files; the version
// lets a plug-in read what an older version of itself wrote.
struct CustomIdentifier
{
    struct Version
    {
        unsigned int fMajor = 0;
        unsigned int fMinor = 0;
        unsigned int fPatch = 0;

        // major.minor.patch
        QString toString() const;
        // Fails unless the text has exactly three parts separated by dots.
        static Version sFromString(const QString& text);

        bool operator==(const Version& other) const
        {
            return fMajor == other.fMajor && fMinor == other.fMinor && fPatch == other.fPatch;
        }
    };

    QString fIdentifier;
    QString fName;
    Version fVersion;

    // "identifier name major.minor.patch"
    QString toString() const;

    void write(kWriteStream& dst) const;
    static CustomIdentifier sRead(kReadStream& src);

    // The attributes "id", "name" and "version" of the object's element.
    void writeXKL(QDomElement& element) const;
    static CustomIdentifier sReadXKL(const QDomElement& element);

    bool operator==(const CustomIdentifier& other) const
    {
        return fIdentifier == other.fIdentifier && fName == other.fName &&
               fVersion == other.fVersion;
    }
};

#endif // CUSTOMIDENTIFIER_H
