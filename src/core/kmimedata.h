#ifndef KMIMEDATA_H
#define KMIMEDATA_H

#include <QMimeData>
#include <QPointer>

// The drag payload of the tree views: the dragged objects, in drag order.
class kMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit kMimeData(const QList<QObject*>& objects);

    bool hasFormat(const QString& mimetype) const override;
    QStringList formats() const override;

    // the dragged objects that are T, in drag order; objects gone since the drag
    // started are left out
    template <class T> QList<T*> getObjects() const
    {
        QList<T*> result;
        for (const auto& obj : mObjects) {
            if (const auto t = dynamic_cast<T*>(obj.data()))
                result << t;
        }
        return result;
    }

    template <class T> bool hasObject() const
    {
        for (const auto& obj : mObjects) {
            if (dynamic_cast<T*>(obj.data()))
                return true;
        }
        return false;
    }

    // the payload's objects that are T, or none when it is no kMimeData
    template <class T> static QList<T*> sObjects(const QMimeData* data)
    {
        if (!data || !data->hasFormat("kMimeData"))
            return {};
        const auto kData = qobject_cast<const kMimeData*>(data);
        if (!kData)
            return {};
        return kData->getObjects<T>();
    }

    // whether the payload is a kMimeData carrying at least one T
    template <class T> static bool sHasType(const QMimeData* data)
    {
        return !sObjects<T>(data).isEmpty();
    }

private:
    QList<QPointer<QObject>> mObjects;
};

#endif // KMIMEDATA_H
