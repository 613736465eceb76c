#ifndef VALUEINTERPOLATION_H
#define VALUEINTERPOLATION_H

#include <QString>

class qCubicSegment1D;
class SmartPath;

// Whether two values of keyed animators differ, so a value can change between
// their keys; and the blend of two values by a weight from 0 to 1.
bool gDiffers(const QString& a, const QString& b);
bool gDiffers(bool a, bool b);
// differences below 1e-6 in every value do not count
bool gDiffers(const qCubicSegment1D& a, const qCubicSegment1D& b);
// paths are never compared node by node: two keys always differ
bool gDiffers(const SmartPath& a, const SmartPath& b);

void gInterpolate(double a, double b, double w, double& out);
void gInterpolate(const qCubicSegment1D& a, const qCubicSegment1D& b, double w,
                  qCubicSegment1D& out);
// out's node objects are reused
void gInterpolate(const SmartPath& a, const SmartPath& b, double w, SmartPath& out);

#endif // VALUEINTERPOLATION_H
