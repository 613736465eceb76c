/*
 * Builds brush files as JSON and swaps made-up collections into BrushCollectionData::sData, the
 * static list that at() reads back. The constructor saves the previous list before replacing it
 * and the destructor restores it, so instances that overlap must end in the reverse order of their
 * creation.
 */
#include "brushes.h"

#include "Paint/simplebrushwrapper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kelotest {

const QByteArray gDefaultBrushFile =
    R"({"version": 3, "settings": {"radius_logarithmic": {"base_value": 2.0, "inputs": {}}}})";

QByteArray madeUpBrushFile(const QList<BrushSetting>& settings)
{
    const QList<BrushSetting> plain = {
        {"opaque", 1},          {"opaque_multiply", 1},        {"opaque_linearize", 0.9},
        {"hardness", 0.8},      {"anti_aliasing", 1},          {"radius_logarithmic", 2},
        {"smudge_length", 0.5}, {"dabs_per_actual_radius", 2}, {"elliptical_dab_ratio", 1},
    };
    QJsonObject all;
    // The caller's settings come after the plain ones, and assigning to a key that exists replaces
    // its whole object: {"hardness", 0.3} ends with base 0.3 and no curve.
    for (const auto& setting : plain + settings) {
        QJsonObject inputs;
        if (setting.top != 0)
            inputs["pressure"] = QJsonArray{QJsonArray{0, 0}, QJsonArray{1, setting.top}};
        all[setting.name] = QJsonObject{{"base_value", setting.base}, {"inputs", inputs}};
    }
    return QJsonDocument(QJsonObject{{"version", 3}, {"settings", all}})
        .toJson(QJsonDocument::Compact);
}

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
    // Reads the static list, not a member, so while two instances live both answer with the newer
    // one's brushes. Both indexes count from 0 and must be in range.
    return BrushCollectionData::sData[collection].fBrushes[brush].fWrapper.get();
}

} // namespace kelotest
