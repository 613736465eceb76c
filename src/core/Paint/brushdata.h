#ifndef BRUSHDATA_H
#define BRUSHDATA_H

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>

class SimpleBrushWrapper;

// One brush of a loaded collection; copies share the wrapper.
struct BrushData
{
    QString fName;
    std::shared_ptr<SimpleBrushWrapper> fWrapper;
    QImage fIcon;
    QByteArray fWholeFile;
};

#endif // BRUSHDATA_H
