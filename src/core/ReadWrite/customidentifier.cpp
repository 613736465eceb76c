/*
 * Converts plug-in object identifiers to and from the binary stream, XML attributes and readable
 * text. The binary form stores the version as three numbers, while the XML form goes through
 * Version's text form and its parser.
 */
#include "customidentifier.h"

#include "kreadstream.h"
#include "kwritestream.h"

#include <QDomElement>
#include <QStringList>

QString CustomIdentifier::Version::toString() const
{
    return QString::number(fMajor) + "." + QString::number(fMinor) + "." + QString::number(fPatch);
}

CustomIdentifier::Version CustomIdentifier::Version::sFromString(const QString& text)
{
    const QStringList parts = text.split('.');
    // Empty parts count: "1..2" passes and reads as 1.0.2, while "1.2" fails.
    if (parts.count() != 3)
        RuntimeThrow("Invalid Version format " + text);
    // A part that is no number counts as 0, as older writers relied on.
    return {parts.at(0).toUInt(), parts.at(1).toUInt(), parts.at(2).toUInt()};
}

QString CustomIdentifier::toString() const
{
    return fIdentifier + " " + fName + " " + fVersion.toString();
}

void CustomIdentifier::write(kWriteStream& dst) const
{
    dst << fIdentifier << fName << fVersion.fMajor << fVersion.fMinor << fVersion.fPatch;
}

CustomIdentifier CustomIdentifier::sRead(kReadStream& src)
{
    CustomIdentifier id;
    // The fields carry no tags, so this order must stay that of write().
    src >> id.fIdentifier >> id.fName >> id.fVersion.fMajor >> id.fVersion.fMinor >>
        id.fVersion.fPatch;
    return id;
}

void CustomIdentifier::writeXKL(QDomElement& element) const
{
    element.setAttribute("id", fIdentifier);
    element.setAttribute("name", fName);
    element.setAttribute("version", fVersion.toString());
}

CustomIdentifier CustomIdentifier::sReadXKL(const QDomElement& element)
{
    CustomIdentifier id;
    id.fIdentifier = element.attribute("id");
    id.fName = element.attribute("name");
    // A missing version attribute gives an empty text and fails here, whereas a missing id or name
    // just reads as empty.
    id.fVersion = Version::sFromString(element.attribute("version"));
    return id;
}
