#ifndef BRUSHSETTINGSANIMATOR_H
#define BRUSHSETTINGSANIMATOR_H

#include "staticcomplexanimator.h"

#include <memory>

class qCubicSegment1DAnimator;
class SimpleBrushWrapper;
class StdSelfRef;
class UpdateStrokeSettings;

// How a brush-painted stroke is painted: the MyPaint brush and four animated
// curves along the stroke ("width", "pressure", "spacing", "time").
class BrushSettingsAnimator : public StaticComplexAnimator
{
    Q_OBJECT
public:
    BrushSettingsAnimator();

    QDomElement prp_writePropertyXKL_impl(const XklExporter& exp) const override;
    void prp_readPropertyXKL_impl(const QDomElement& ele, const XklImporter& imp) override;
    void prp_readProperty_impl(kReadStream& src) override;
    void prp_writeProperty_impl(kWriteStream& dst) const override;

    // null once the brush is gone
    SimpleBrushWrapper* getBrush() const;
    // undoable
    void setBrush(SimpleBrushWrapper* brush);
    // a brush read from a file that is not installed here: drawn without brush
    // strokes, its names written back at the next save
    bool hasMissingBrush() const
    {
        return !mMissingCollection.isEmpty() || !mMissingName.isEmpty();
    }

    void setupStrokeSettings(qreal relFrame, UpdateStrokeSettings& settings) const;

    qCubicSegment1DAnimator* getWidthAnimator() const { return mWidthCurve.get(); }
    qCubicSegment1DAnimator* getPressureAnimator() const { return mPressureCurve.get(); }
    qCubicSegment1DAnimator* getSpacingAnimator() const { return mSpacingCurve.get(); }
    qCubicSegment1DAnimator* getTimeAnimator() const { return mTimeCurve.get(); }
signals:
    void brushChanged(SimpleBrushWrapper* brush);

private:
    void setBrushVar(SimpleBrushWrapper* brush);
    // the brush of these names, or none keeping the names
    void setReadBrush(const QString& collection, const QString& name);
    QString savedCollectionName() const;
    QString savedBrushName() const;

    QSharedPointer<qCubicSegment1DAnimator> mWidthCurve;
    QSharedPointer<qCubicSegment1DAnimator> mPressureCurve;
    QSharedPointer<qCubicSegment1DAnimator> mSpacingCurve;
    QSharedPointer<qCubicSegment1DAnimator> mTimeCurve;
    std::weak_ptr<StdSelfRef> mBrushRef;
    SimpleBrushWrapper* mBrush = nullptr;
    QString mMissingCollection;
    QString mMissingName;
};

#endif // BRUSHSETTINGSANIMATOR_H
