#include "brushes.h"

#include "Paint/simplebrushwrapper.h"

namespace kelotest {

const QByteArray gDefaultBrushFile =
    R"({"version": 3, "settings": {"radius_logarithmic": {"base_value": 2.0, "inputs": {}}}})";

InstalledBrushes::InstalledBrushes(const QList<QPair<QString, QStringList>>& collections,
                                   const QByteArray& file)
    : mSaved(BrushCollectionData::sData)
{
    QList<BrushCollectionData> data;
    for (const auto& [collection, names] : collections) {
        QList<BrushData> brushes;
        for (const auto& name : names) {
            const auto wrapper =
                StdSelfRef::sCreate<SimpleBrushWrapper>(collection, name, nullptr, file);
            brushes.append({name, wrapper, QImage(), file});
        }
        data.append({collection, brushes});
    }
    BrushCollectionData::sData = data;
}

InstalledBrushes::~InstalledBrushes()
{
    BrushCollectionData::sData = mSaved;
}

SimpleBrushWrapper* InstalledBrushes::at(const int collection, const int brush) const
{
    return BrushCollectionData::sData[collection].fBrushes[brush].fWrapper.get();
}

} // namespace kelotest
