#ifndef PATHSOLIDIFY_H
#define PATHSOLIDIFY_H

class kPath;

// Grows (width > 0) or shrinks (width < 0) the area of src by |width| with round corners,
// as a pen of that radius run along its flattened outline would. A width that rounds to
// zero at four decimals copies src. When the area cannot be computed dst keeps its
// content, only takes src's fill type, and false is returned.
bool gSolidify(double width, const kPath& src, kPath* dst);

#endif // PATHSOLIDIFY_H
